# The post of e2e.mom_interface: calls one plug-in in each situation that
# docs/mom-interface.md describes, each from a store holding only what the
# situation sets.
#
#   h33host ... post mom_interface_post.tcl MODE GROUP WORK
#
# GROUP is valtor (called by a post), interactive (valtor outside the
# machining application) or kesvan.  MODE "dump" only calls (h33host's
# --mom-trace dumps the variables around each call); MODE "trace" watches,
# with Tcl traces, every variable whose name (without mom_) is a word of
# WORK/names.txt and writes one line per access made during a call to
# WORK/GROUP.reads: "CALL read|write NAME INDEX" (INDEX "-" for a scalar).
# Either mode writes the calls in order, "LABEL PLUGIN" a line, to
# WORK/GROUP.MODE.calls.  The Tcl snippets of the page, WORK/snippet-N.tcl,
# run after the calls named below and print what they give.
lassign $argv mode group work
fconfigure stdout -encoding utf-8
set names {}
if {$mode eq "trace"} {
    set file [open $work/names.txt]
    set names [split [string trim [read $file]] \n]
    close $file
    set accesses [open $work/$group.reads w]
}
set calls [open $work/$group.$mode.calls w]
set recording ""

proc note {name1 name2 op} {
    if {$::recording eq ""} return
    set name [string trimleft $name1 :]
    puts $::accesses "$::recording $op $name [expr {$name2 eq {} ? {-} : $name2}]"
}

# Forgets every mom_ variable (and so its traces).
proc fresh {} {
    foreach variable [info globals mom_*] {
        unset -nocomplain ::$variable
    }
}

# One call, every name watched (a variable the situation unset lost its
# traces).
proc call {label plugin} {
    foreach name $::names {
        if {[trace info variable ::mom_$name] eq ""} {
            trace add variable ::mom_$name {read write} note
        }
    }
    puts $::calls "$label $plugin"
    set ::recording $label
    MOM_run_user_function $plugin ufusr
    set ::recording ""
}

proc snippet {n} {
    uplevel #0 [list source $::work/snippet-$n.tcl]
}

proc set_array {name values} {
    set i 0
    foreach value $values {
        set ::mom_${name}($i) $value
        incr i
    }
}

# ---- valtor called by a post ---------------------------------------------
proc valtor_inputs {} {
    fresh
    set_array valtor_param {100 1200 50 5 50}
    set ::mom_valtor_output_mes OFF
    set ::mom_valtor_feed_code ON
    set ::mom_valtor_seqno 0
    set ::mom_valtor_ptp_file_name $::work/out.up
    set ::mom_valtor_file_name $::work/source.ptp
    set ::mom_part_name part
}

proc valtor_group {} {
    valtor_inputs
    set ::mom_valtor_report_file $::work/report.json
    call converted valtor

    # Arrays longer than the page's count: only that many elements are read.
    valtor_inputs
    set_array valtor_param {100 1200 50 5 50 60 70}
    call long_arrays valtor

    # Four elements, as the options dialog writes them: the older variables.
    valtor_inputs
    unset ::mom_valtor_param
    set_array valtor_param {100 800 50 5}
    set ::mom_SPEED_LIMIT 90
    set ::mom_FEED_MAX 1200
    set ::mom_a 40
    set ::mom_acenter 4
    set ::mom_valtor_output_mes on
    call older_variables valtor

    valtor_inputs
    set ::mom_valtor_file_name $::work/no-such.ptp
    call source_unreadable valtor

    valtor_inputs
    set ::mom_valtor_ptp_file_name $::work/no/such/folder/out.up
    call output_not_writable valtor

    # Stopped: no file names, an earlier call's results and reason standing.
    valtor_inputs
    unset ::mom_valtor_ptp_file_name ::mom_valtor_file_name
    foreach {name value} {valtor_error 0 valtor_error_count 0 SUMX 11 SUMY 11 SUMZ 11
                          valtor_time 72 valtor_time2 80 valtor_report_error earlier} {
        set ::mom_$name $value
    }
    set ::mom_valtor_report_file $::work/stopped.json
    call stopped_no_files valtor

    valtor_inputs
    unset ::mom_valtor_param
    call stopped_no_settings valtor

    # A report that is not written: its reason, in Windows-1251.
    valtor_inputs
    set ::mom_valtor_report_file $::work/report.txt
    call report_not_written valtor
    snippet 1
    puts "reason: $::reason"
}

# ---- valtor called interactively -------------------------------------------
proc interactive_group {} {
    fresh
    call interactive valtor
}

# ---- kesvan ------------------------------------------------------------------
# Every input set to a value that names a choice, so that it comes back as
# it was given.
proc kesvan_inputs {} {
    fresh
    set ::mom_case_method UGPOST
    set ::mom_case_machine FP9
    set_array valtor_param {11 22 33 44}
    set_array ugpost_param {1 2 3 4 5 6 7 8 9 10 11}
    set_array case_machine_tool_spindle {1 0 1 0}
    set ::mom_kin_arc_output_mode LINEAR
    set ::mom_kin_min_arc_radius 0.5
    set ::mom_kin_min_arc_length 0.25
    set ::mom_sys_end_of_program_code 2.0
    set ::mom_sys_rewind_stop_code %
    set ::mom_valtor_seqno 1
    set ::mom_trans_output_mode 2
}

# The dialogs take the --dialog files in this order: ok, cancel, ok, back,
# back, (none: actions ended), cancel, cancel; the template that does not
# load takes none.
proc kesvan_group {} {
    fresh
    call ok_none_set kesvan
    kesvan_inputs
    call cancel kesvan
    kesvan_inputs
    call ok kesvan
    snippet 2
    puts "end code: $::end_code"
    fresh
    call back_none_set kesvan
    kesvan_inputs
    call back kesvan
    kesvan_inputs
    call actions_ended kesvan
    kesvan_inputs
    foreach {name values} {valtor_param {11 22 33 44 55 66} ugpost_param {1 2 3 4 5 6 7 8 9 10 11 12 13}
                           case_machine_tool_spindle {1 0 1 0 1 0}} {
        unset ::mom_$name
        set_array $name $values
    }
    call long_arrays kesvan
    kesvan_inputs
    foreach {name values} {valtor_param {11 22 33} ugpost_param {1 2 3 4 5 6 7 8 9 10}
                           case_machine_tool_spindle {1 0 1}} {
        unset ::mom_$name
        set_array $name $values
    }
    call short_arrays kesvan
    kesvan_inputs
    set ::mom_mode_load_dir_dlg $::work/no-such.dlg
    call template_not_loaded kesvan
}

${group}_group
close $calls
if {$mode eq "trace"} {
    close $accesses
}
