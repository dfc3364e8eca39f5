# End of program of an H33 post: what the post's event script does once it
# has written the NC program.
#
#   h33host [--env UGII_CAM_POST_DIR=DIR/] [--dialog ACTIONS] \
#       post examples/post/post_end.tcl SOURCE DEST ?PART?
#
# SOURCE is the program as the post wrote it (blocks such as
# N001G01X1000Y-250F1500), DEST the H33 program to produce.  The script
# sets the option variables, lets the options dialog (kesvan) change them
# when that plug-in is installed, copies SOURCE to a temporary file, has
# valtor convert the copy into DEST and prints what valtor reports back.
# The script fails when the conversion failed or valtor counted errors:
# DEST must then not be used.  With VALTOR_REPORT_FILE set in the
# environment, valtor also writes its conversion report to that file (in
# the format of its extension, .json, .csv or .html).

if {$argc < 2 || $argc > 3} {
    error "usage: post_end.tcl SOURCE DEST ?PART?"
}
set source [lindex $argv 0]
set dest [lindex $argv 1]
set mom_part_name [expr {$argc == 3 ? [lindex $argv 2] : [file rootname [file tail $source]]}]

# ---- Option values the post starts from ---------------------------------
# Without kesvan they are used as they stand.  kesvan does not show them:
# its dialog starts from the choice stored by its last accepted run, or
# from its own defaults, and the accepted values replace these.
set mom_case_method VALTOR
set mom_case_machine FP17CMN
set mom_valtor_param(0) 100.0   ;# feed through a full reversal, mm/min
set mom_valtor_param(1) 1200.0  ;# highest feed, mm/min
set mom_valtor_param(2) 50.0    ;# acceleration, mm/s^2
set mom_valtor_param(3) 5.0     ;# centripetal acceleration, mm/s^2
set mom_valtor_seqno 0          ;# 0 three-digit, 1 five-digit block numbers
# Limits of the post's own method (UGPOST): highest feeds X, Y, Z, plunge
# feeds X, Y, Z, accelerations X, Y, Z, feeds of Z up and down.
foreach {i value} {0 1200 1 1200 2 1200 3 300 4 300 5 300 6 100 7 100 8 100 9 350 10 350} {
    set mom_ugpost_param($i) $value
}
# Tool output, tool change output, spindle output (0 or 1), spindle choice.
foreach i {0 1 2 3} {
    set mom_case_machine_tool_spindle($i) 0
}
set mom_kin_arc_output_mode QUADRANT
set mom_kin_min_arc_radius 0.16
set mom_kin_min_arc_length 0.1
set mom_sys_end_of_program_code 30
set mom_sys_rewind_stop_code "\$"

# kesvan needs the post directory with its template kesvan.dlg
# (--env UGII_CAM_POST_DIR=DIR/ on the h33host command line).  Without
# it, the folder of this script or the one above it that holds kesvan.dlg
# is taken (examples/, share/h33/ of an installed tree, post/ of the
# Windows zip), and the script says so.
if {![info exists ::env(UGII_CAM_POST_DIR)]} {
    set here [file dirname [file normalize [info script]]]
    foreach folder [list $here [file dirname $here]] {
        if {[file exists [file join $folder kesvan.dlg]]} {
            set ::env(UGII_CAM_POST_DIR) [string trimright $folder /]/
            puts "UGII_CAM_POST_DIR is not set: the post directory is $::env(UGII_CAM_POST_DIR),\
                which holds kesvan.dlg"
            break
        }
    }
}
if {[catch {MOM_run_user_function kesvan ufusr} problem]} {
    puts "kesvan not called ($problem): the post's own option values stand"
} elseif {[info exists mom_case_button]} {
    puts "kesvan: $mom_case_button, method $mom_case_method, machine $mom_case_machine"
    if {$mom_case_button eq "UF_UI_ERROR_LOAD_DLG"} {
        puts "kesvan could not load its dialog template: the post's own option values stand"
    } elseif {$mom_case_button eq "UF_UI_CANCEL"} {
        puts "kesvan's dialog was cancelled: the post's own option values stand"
    }
}

if {$mom_case_method ne "VALTOR"} {
    puts "conversion method $mom_case_method: the program is left as the post wrote it"
    file copy -force $source $dest
    return
}

# ---- What valtor reads ----------------------------------------------------
# The dialog gives four settings; the post adds the braking distance on
# circles as the fifth.
set mom_valtor_param(4) 50.0
set mom_valtor_output_mes ON
set mom_valtor_feed_code ON
set mom_valtor_ptp_file_name $dest
# valtor reads a temporary copy of the program and writes DEST.
close [file tempfile copy h33post.ptp]
file copy -force $source $copy
set mom_valtor_file_name $copy
if {[info exists ::env(VALTOR_REPORT_FILE)] && $::env(VALTOR_REPORT_FILE) ne ""} {
    set mom_valtor_report_file $::env(VALTOR_REPORT_FILE)
}

# The run log "n33.log" goes to UGII_TEMP_DIR, else to TEMP; keep it beside
# the program when the host names neither.
if {![info exists ::env(UGII_TEMP_DIR)] && ![info exists ::env(TEMP)]} {
    set ::env(TEMP) [file dirname [file normalize $dest]]
}

set failed [catch {MOM_run_user_function valtor ufusr} problem]
file delete $copy
if {$failed} {
    error "valtor not called: $problem"
}

# ---- What valtor reports back ---------------------------------------------
puts "valtor_error = $mom_valtor_error"
puts "valtor_time  = $mom_valtor_time s (with 0.33 s a block: $mom_valtor_time2 s)"
puts "SUMX = $mom_SUMX mm, SUMY = $mom_SUMY mm, SUMZ = $mom_SUMZ mm"
puts "valtor_error_count = $mom_valtor_error_count"
if {[info exists mom_valtor_report_error]} {
    if {$mom_valtor_report_error eq ""} {
        puts "report: $mom_valtor_report_file"
    } else {
        puts "report not written: $mom_valtor_report_error"
    }
}
# A stop of the post's own carries the error code {H33 POST}: h33host
# prints its message alone, where a fault of the script gets its trace.
if {$mom_valtor_error != 0} {
    error "the conversion failed ($mom_valtor_error): $dest must not be used" "" {H33 POST}
}
if {$mom_valtor_error_count != 0} {
    error "valtor counted $mom_valtor_error_count error(s), listed above: $dest must not be used" \
        "" {H33 POST}
}
