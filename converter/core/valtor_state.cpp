/* The plug-in's one module-level state record.  Being a global, it is zero
 * when the plug-in is loaded; the host unloads the plug-in after each call,
 * so every run starts from that zero state. */
#include "valtor.h"

valtor_module valtor;

void clear_block_window(void)
{
    valtor.state.window_start = 0;
    for (int i = 0; i < window_size; i++) {
        block_record *record = block_window(i);
        record->text[0] = '\0';
        record->feed = 0;
        record->length = 0.0f;
        record->origin = 0;
        record->reasons = 0;
        record->feed_before_lowering = 0;
        record->braked_for = 0;
    }
}
