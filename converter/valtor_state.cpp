/* The plug-in's one module-level state record.  Being a global, it is zero
 * when the plug-in is loaded; the host unloads the plug-in after each call,
 * so every run starts from that zero state. */
#include "valtor.h"

valtor_module valtor;
