/* The dialog template reader: UF_STYLER_create_dialog on an arbitrary
 * template with an empty action file (or, with bit 0 of the first byte,
 * an action file from the input).  A constructor handler checks what the
 * reader built and exercises the item-value operations on every item.
 *
 * Input: a flags byte; with bit 0, a two-byte length and that many bytes of
 * actions; then the template. */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "sim_control.h"
#include "sim_status.h"
#include "ui/styler.h"
#include "uf_core.h"
#include "uf_ui.h"

// Opens a dialog from the template and inspects its items from inside the constructor handler,
// while the dialog exists. The entry function writes both files, resets the simulated state,
// clears this counter and calls UF_STYLER_create_dialog; the handler raises the counter and walks
// the items. Afterwards the counter shows whether the handler ran exactly once for a good template
// and not at all for a refused one.
static int constructor_calls;

static void check_items(int dialog_id)
{
    styler_dialog &dialog = styler_current();
    FUZZ_CHECK(!dialog.items.empty(), "a dialog without items was opened");
    std::set<std::string> seen;
    for (size_t i = 0; i < dialog.items.size(); i++) {
        const styler_item &item = dialog.items[i];
        FUZZ_CHECK(!item.id.empty(), "item %zu has no id", i);
        FUZZ_CHECK(seen.insert(item.id).second, "item id %s defined twice", item.id.c_str());
        // The callback table below uses these two ids for the dialog itself and for its end, so an
        // item must not share them.
        FUZZ_CHECK(item.id != "UF_STYLER_DIALOG_INDEX" && item.id != "UF_STYLER_NULL_OBJECT",
                   "reserved id %s used", item.id.c_str());
        // A container must stand at a lower index than its item. Each step outward then goes to a
        // smaller index, so no item can contain itself, directly or through others.
        if (!item.container.empty()) {
            bool earlier = false;
            for (size_t j = 0; j < i; j++)
                if (dialog.items[j].id == item.container &&
                    dialog.items[j].kind == STYLER_CONTAINER)
                    earlier = true;
            FUZZ_CHECK(earlier, "item %s is in %s, which is no earlier container", item.id.c_str(),
                       item.container.c_str());
        }
        if (item.kind == STYLER_OPTION || item.kind == STYLER_RADIO) {
            FUZZ_CHECK(!item.entries.empty(), "choice %s without entries", item.id.c_str());
            // The value is a zero-based index into the entries: with three entries, 0 to 2 are
            // valid.
            FUZZ_CHECK(item.integer_value >= 0 && (size_t)item.integer_value < item.entries.size(),
                       "choice %s selects %d of %zu", item.id.c_str(), item.integer_value,
                       item.entries.size());
        }
        if (item.kind == STYLER_REAL)
            FUZZ_CHECK(std::isfinite(item.real_value), "real %s holds %g", item.id.c_str(),
                       item.real_value);
        (void)styler_item_reachable(dialog, item); /* must end */
        /* An id holding a NUL byte could not be named by a plug-in
         * (tests/unit/options/test_regression_styler_template.cpp). */
        FUZZ_CHECK(item.id.find('\0') == std::string::npos, "item id with a NUL byte");

        // Each attribute is tried on every item whatever its kind, so STYLER_ERR_BAD_ATTRIBUTE is
        // an expected answer.
        for (int attribute = 0; attribute <= 3; attribute++) {
            UF_STYLER_item_value_t value;
            std::memset(&value, 0, sizeof value);
            value.item_id = item.id.c_str();
            value.attribute = attribute;
            int status = UF_STYLER_ask_value(dialog_id, &value);
            FUZZ_CHECK(status == 0 || status == STYLER_ERR_BAD_ATTRIBUTE,
                       "ask attribute %d of %s gave %d", attribute, item.id.c_str(), status);
            // The value just read is written back as it is. The setter may still refuse the
            // attribute or the entry, but no other failure is accepted.
            if (status == 0) {
                status = UF_STYLER_set_value(dialog_id, &value);
                FUZZ_CHECK(status == 0 || status == STYLER_ERR_BAD_ATTRIBUTE ||
                               status == STYLER_ERR_ENTRY_RANGE,
                           "setting back attribute %d of %s gave %d", attribute, item.id.c_str(),
                           status);
                // Freed only after a successful ask, and only once UF_STYLER_set_value has
                // finished with the value.
                UF_STYLER_free_value(&value);
            }
        }
    }
}

static int constructor(int dialog_id, void *, const UF_STYLER_event_t *)
{
    constructor_calls++;
    check_items(dialog_id);
    // Lets the dialog go on to the actions, which then decide the response.
    return UF_UI_CB_CONTINUE_DIALOG;
}

// The entry count passed to UF_STYLER_create_dialog is 2, so it includes the closing entry.
static const UF_STYLER_callback_t table[] = {
    {"UF_STYLER_DIALOG_INDEX", UF_STYLER_CONSTRUCTOR, constructor},
    {"UF_STYLER_NULL_OBJECT", UF_STYLER_END_OF_TABLE, nullptr},
};

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in{data, size, 0};
    unsigned flags = in.byte();
    std::string actions;
    if (flags & 1u) {
        // The length comes high byte first: 01 02 means 258 bytes. If it exceeds what is left, the
        // loop stops at the end of the input and the template is empty.
        size_t length = in.byte();
        length = (length << 8) | in.byte();
        for (size_t n = 0; n < length && in.at < in.size; n++)
            actions += (char)in.byte();
    }
    std::string text = in.rest();
    const std::string template_path = fuzz_path("fuzz.dlg");
    const std::string actions_path = fuzz_path("actions.txt");
    fuzz_write_file(template_path, text.data(), text.size());
    // Written even when there are no actions, so the file always belongs to this input and not to
    // an earlier one.
    fuzz_write_file(actions_path, actions.data(), actions.size());

    // One process runs many inputs, so state from the previous one is cleared before the action
    // file is set.
    sim_reset();
    sim_reset_ui();
    FUZZ_CHECK(sim_set_dialog_actions(actions_path.c_str()) == 0, "action file refused");
    constructor_calls = 0;
    int response = -1;
    int status = UF_STYLER_create_dialog(template_path.c_str(), table, 2, nullptr, &response);
    FUZZ_CHECK(status == 0 || status == STYLER_ERR_TEMPLATE, "create_dialog gave %d", status);
    if (status == STYLER_ERR_TEMPLATE) {
        FUZZ_CHECK(constructor_calls == 0, "a handler ran for a bad template");
        char message[UF_FAIL_MESSAGE_SIZE];
        message[0] = '\0';
        UF_get_fail_message(status, message);
        // 15 is the length of "dialog template", so only the start of the message is fixed and
        // details may follow.
        FUZZ_CHECK(std::strncmp(message, "dialog template", 15) == 0, "status text \"%s\"",
                   message);
    } else {
        FUZZ_CHECK(constructor_calls == 1, "the constructor ran %d times", constructor_calls);
        FUZZ_CHECK(response == UF_STYLER_RESPONSE_BACK || response == UF_STYLER_RESPONSE_OK ||
                       response == UF_STYLER_RESPONSE_CANCEL,
                   "response %d", response);
        // With no action to press a button, the dialog can only end as cancelled.
        if (actions.empty())
            FUZZ_CHECK(response == UF_STYLER_RESPONSE_CANCEL, "no actions, response %d", response);
    }
    // Holds for a refused template as well as for a dialog that ran.
    FUZZ_CHECK(!styler_current().is_open, "the dialog stayed open");
    return 0;
}
