/* The styler's item-value operations: a plug-in asks and sets an item's
 * value, sensitivity or visibility while its dialog runs. */
#include "styler.h"

#include "sim_status.h"

// Holds the one dialog of the process and lets a plug-in read and change its items by dialog id
// and item id. The dialog is a static object because the plug-in passes only a number:
// find_record_item compares that number with the running dialog, then looks up the item the record
// names. Asking and setting both start there and then branch on the record's attribute. Failures
// go through styler_fail, which records the text and hands back the status to return.
styler_dialog &styler_current(void)
{
    static styler_dialog dialog = {{}, 0, false, 0, nullptr, 0, nullptr};
    return dialog;
}

int styler_fail(int status, const char *text)
{
    sim_set_fail_text(status, text);
    return status;
}

styler_item *styler_find_item(styler_dialog &dialog, const char *item_id)
{
    if (item_id == nullptr)
        return nullptr;
    for (styler_item &item : dialog.items) {
        if (item.id == item_id)
            return &item;
    }
    return nullptr;
}

bool styler_item_reachable(styler_dialog &dialog, const styler_item &item)
{
    /* Containers are defined before what they hold, so the walk ends. */
    for (const styler_item *at = &item; at != nullptr;
         at = at->container.empty() ? nullptr : styler_find_item(dialog, at->container.c_str())) {
        // A single hidden or insensitive container on the way out is enough; the flags of the
        // items inside it are not changed by that.
        if (!at->visible || !at->sensitive)
            return false;
    }
    return true;
}

/* The item a record names in the open dialog `dialog_id`, or a status. */
static int find_record_item(int dialog_id, const UF_STYLER_item_value_t *value, styler_item **item)
{
    if (value == nullptr)
        return styler_fail(STYLER_ERR_NULL_ARGUMENT, "styler: no item-value record");
    styler_dialog &dialog = styler_current();
    // The id alone is not enough, because a closed dialog keeps its id until the next one is
    // created.
    if (!dialog.is_open || dialog.id != dialog_id)
        return styler_fail(STYLER_ERR_NO_DIALOG, "styler: no open dialog has this id");
    *item = styler_find_item(dialog, value->item_id);
    if (*item == nullptr)
        return styler_fail(STYLER_ERR_UNKNOWN_ITEM, "styler: the dialog has no item of this id");
    return 0;
}

static int no_value(void)
{
    return styler_fail(STYLER_ERR_BAD_ATTRIBUTE, "styler: the item has no such attribute");
}

int UF_STYLER_ask_value(int dialog_id, UF_STYLER_item_value_t *value)
{
    styler_item *item = nullptr;
    int status = find_record_item(dialog_id, value, &item);
    if (status != 0)
        return status;
    switch (value->attribute) {
    case UF_STYLER_SENSITIVITY: value->integer_value = item->sensitive ? 1 : 0; return 0;
    case UF_STYLER_VISIBILITY: value->integer_value = item->visible ? 1 : 0; return 0;
    case UF_STYLER_VALUE:
        if (item->kind == STYLER_REAL) {
            value->real_value = item->real_value;
            return 0;
        }
        if (item->kind == STYLER_CONTAINER || item->kind == STYLER_LABEL)
            return no_value();
        // For an option menu or radio box this is the index of the selected entry. It comes back
        // in integer_value, although UF_STYLER_set_value takes it from subitem_index.
        value->integer_value = item->integer_value;
        return 0;
    default: return no_value();
    }
}

// Changes the item without calling a handler, so a handler can set values without starting itself
// again. Reachability is not tested either: the plug-in can set an item that is hidden or
// insensitive for the user.
int UF_STYLER_set_value(int dialog_id, UF_STYLER_item_value_t *value)
{
    styler_item *item = nullptr;
    int status = find_record_item(dialog_id, value, &item);
    if (status != 0)
        return status;
    switch (value->attribute) {
    case UF_STYLER_SENSITIVITY: item->sensitive = value->integer_value != 0; return 0;
    case UF_STYLER_VISIBILITY: item->visible = value->integer_value != 0; return 0;
    case UF_STYLER_VALUE:
        switch (item->kind) {
        case STYLER_REAL: item->real_value = value->real_value; return 0;
        case STYLER_TOGGLE: item->integer_value = value->integer_value; return 0;
        case STYLER_OPTION:
        case STYLER_RADIO:
            // Tested before storing, so a refused call keeps the old selection and the show action
            // can use the index directly.
            if (value->subitem_index < 0 || value->subitem_index >= (int)item->entries.size())
                return styler_fail(STYLER_ERR_ENTRY_RANGE,
                                   "styler: the item has no entry of this index");
            item->integer_value = value->subitem_index;
            return 0;
        default: return no_value();
        }
    default: return no_value();
    }
}

/* Records carry no host memory in this host; releasing one only checks it. */
int UF_STYLER_free_value(UF_STYLER_item_value_t *value)
{
    if (value == nullptr)
        return styler_fail(STYLER_ERR_NULL_ARGUMENT, "styler: no item-value record");
    return 0;
}
