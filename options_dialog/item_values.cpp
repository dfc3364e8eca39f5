/* The dialog's item-value exchange with the host: one record per
 * operation, released once the operation is over. */
#include "dialog_callbacks.h"

// Exchanges single item values with the host through a record that starts with neutral values. The
// asking and setting functions build on it, change just the field they need, and pass the host's
// status back to the caller. Setters share one path that sets the value and then frees the record.
static UF_STYLER_item_value_t item_record(const char *item_id, int attribute)
{
    UF_STYLER_item_value_t record;
    record.item_id = item_id;
    record.attribute = attribute;
    record.subitem_index = -1;
    record.integer_value = 0;
    record.real_value = 0.0;
    return record;
}

int ask_integer(int dialog_id, const char *item_id, int attribute, int *value)
{
    UF_STYLER_item_value_t record = item_record(item_id, attribute);
    int status = UF_STYLER_ask_value(dialog_id, &record);
    // On failure the caller's variable stays untouched, which read_dialog relies on to keep
    // earlier values or presets. The number is copied out before the record is freed.
    if (status == 0)
        *value = record.integer_value;
    UF_STYLER_free_value(&record);
    return status;
}

/* Sets the value the record carries and releases the record. */
static int set_and_free(int dialog_id, UF_STYLER_item_value_t *record)
{
    int status = UF_STYLER_set_value(dialog_id, record);
    UF_STYLER_free_value(record);
    return status;
}

int set_integer(int dialog_id, const char *item_id, int attribute, int value)
{
    UF_STYLER_item_value_t record = item_record(item_id, attribute);
    record.integer_value = value;
    return set_and_free(dialog_id, &record);
}

int set_real(int dialog_id, const char *item_id, double value)
{
    UF_STYLER_item_value_t record = item_record(item_id, UF_STYLER_VALUE);
    record.real_value = value;
    return set_and_free(dialog_id, &record);
}

int select_entry(int dialog_id, const char *item_id, int entry)
{
    UF_STYLER_item_value_t record = item_record(item_id, UF_STYLER_VALUE);
    // The entry travels in subitem_index, while integer_value stays 0.
    record.subitem_index = entry;
    return set_and_free(dialog_id, &record);
}
