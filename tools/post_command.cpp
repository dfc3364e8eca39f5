/* h33host post SCRIPT.tcl [ARG...]: a post script run in the interpreter
 * that holds the MOM variables, with MOM_run_user_function to call a
 * plug-in on those variables. */
#include <cstdio>
#include <string>

#include "commands.h"

#ifdef H33_WITH_TCL

#include <tcl.h>

#include "console_text.h"
#include "plugin_loader.h"
#include "sim_control.h"

namespace {

/* The error code of a post script's deliberate stop. */
const char post_stop_code[] = "H33 POST";

/* MOM_run_user_function PATH ENTRY: one host call of the plug-in. */
int run_user_function(ClientData, Tcl_Interp *interp, int objc, Tcl_Obj *const objv[])
{
    if (objc != 3) {
        Tcl_WrongNumArgs(interp, 1, objv, "PATH ENTRY");
        return TCL_ERROR;
    }
    std::string error;
    if (!call_plugin(Tcl_GetString(objv[1]), Tcl_GetString(objv[2]), &error)) {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(error.c_str(), -1));
        return TCL_ERROR;
    }
    Tcl_ResetResult(interp);
    return TCL_OK;
}

void set_script_arguments(Tcl_Interp *interp, const host_options &options)
{
    Tcl_Obj *argv = Tcl_NewListObj(0, nullptr);
    for (const std::string &argument : options.script_args)
        Tcl_ListObjAppendElement(nullptr, argv, Tcl_NewStringObj(argument.c_str(), -1));
    Tcl_SetVar2Ex(interp, "argv", nullptr, argv, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argc", nullptr,
                  Tcl_NewIntObj(static_cast<int>(options.script_args.size())), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(options.plugin.c_str(), -1),
                  TCL_GLOBAL_ONLY);
}

/* The host's environment is the post's: each --env is in the script's
 * `env` array, which Tcl keeps as the process environment, so the
 * plug-ins the script calls see it in theirs too. */
void set_script_environment(Tcl_Interp *interp, const host_options &options)
{
    for (const auto &variable : options.environment)
        Tcl_SetVar2(interp, "env", variable.first.c_str(), variable.second.c_str(),
                    TCL_GLOBAL_ONLY);
}

} // namespace

int run_post_command(const host_options &options)
{
    std::string error;
    if (!set_up_host(options, &error)) {
        print_problem(error);
        return EXIT_USAGE;
    }
    Tcl_Interp *interp = static_cast<Tcl_Interp *>(sim_tcl_interp());
    set_script_arguments(interp, options);
    set_script_environment(interp, options);
    Tcl_CreateObjCommand(interp, "MOM_run_user_function", run_user_function, nullptr, nullptr);
    if (Tcl_EvalFile(interp, options.plugin.c_str()) != TCL_OK) {
        /* The post's own stop ("error MESSAGE {} {H33 POST}"): its message
         * is all the user needs; any other error gets Tcl's trace. */
        const char *code = Tcl_GetVar2(interp, "errorCode", nullptr, TCL_GLOBAL_ONLY);
        if (code && std::string(code) == post_stop_code) {
            std::fprintf(stderr, "h33host: post script %s stopped: %s\n", options.plugin.c_str(),
                         Tcl_GetStringResult(interp));
            return EXIT_COUNTED_ERRORS;
        }
        const char *info = Tcl_GetVar2(interp, "errorInfo", nullptr, TCL_GLOBAL_ONLY);
        std::fprintf(stderr, "h33host: post script %s failed:\n%s\n", options.plugin.c_str(),
                     info ? info : Tcl_GetStringResult(interp));
        return EXIT_COUNTED_ERRORS;
    }
    return EXIT_OK;
}

#else

int run_post_command(const host_options &options)
{
    (void)options;
    std::fputs("h33host: post scripts need Tcl, and this h33host was built without it\n", stderr);
    return EXIT_USAGE;
}

#endif
