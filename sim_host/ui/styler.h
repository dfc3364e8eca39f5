/* The styler dialog engine of the simulated host: the dialog's items as
 * the template defines them, the one open dialog, and the actions that
 * drive it.  The template format is described in docs/dialog-template.md. */
#ifndef H33_SIM_STYLER_H
#define H33_SIM_STYLER_H

#include <string>
#include <vector>

#include "uf_ui.h"

/* Statuses of the styler, inside the range the core leaves to it. */
enum styler_status {
    STYLER_ERR_TEMPLATE = 9101,      /* template missing, empty or malformed */
    STYLER_ERR_NULL_ARGUMENT = 9102, /* a required pointer is NULL */
    STYLER_ERR_NO_DIALOG = 9103,     /* the dialog id names no open dialog */
    STYLER_ERR_UNKNOWN_ITEM = 9104,  /* the item id is not in the template */
    STYLER_ERR_BAD_ATTRIBUTE = 9105, /* attribute unknown, or item has no value */
    STYLER_ERR_ENTRY_RANGE = 9106,   /* sub-item index outside the entries */
    STYLER_ERR_DIALOG_OPEN = 9107    /* a dialog is already running */
};

/* Response when an item's own handler (not OK or cancel) closes the
 * dialog. */
#define STYLER_RESPONSE_BY_ITEM 4

enum styler_kind {
    STYLER_REAL,
    STYLER_TOGGLE,
    STYLER_OPTION,
    STYLER_RADIO,
    STYLER_CONTAINER,
    STYLER_LABEL
};

struct styler_item {
    std::string id;
    styler_kind kind;
    std::string label;
    std::string container;            /* enclosing container's id, or empty */
    std::vector<std::string> entries; /* option menus and radio boxes */
    double real_value;
    bool has_min, has_max;       /* real items: the range the template states */
    double min_value, max_value; /* shown in notes only, never enforced */
    int integer_value;           /* toggle value or selected entry */
    bool sensitive;
    bool visible;
};

struct styler_dialog {
    std::vector<styler_item> items;
    int id;
    bool is_open;
    int response;
    const UF_STYLER_callback_t *table;
    int table_count;
    void *client_data;
};

/* The dialog that UF_STYLER_create_dialog is running (is_open false when
 * none is). */
styler_dialog &styler_current(void);

/* Reads the template into `items`.  On failure returns false and sets
 * `problem` to a text that names the line at fault ("line N: ..."), or
 * the file when it cannot be read or has no items. */
bool styler_read_template(const char *path, std::vector<styler_item> &items, std::string &problem);

/* The dialog's item whose id is item_id; NULL when none is (or item_id is NULL). */
styler_item *styler_find_item(styler_dialog &dialog, const char *item_id);
/* True when the user can reach the item: it and every container around it
 * are visible and sensitive. */
bool styler_item_reachable(styler_dialog &dialog, const styler_item &item);
const char *styler_kind_name(styler_kind kind);

/* Gives `status` its host text and returns it, for the failure paths. */
int styler_fail(int status, const char *text);

/* Calls the table's handler for (item_id, reason), if there is one, and
 * closes the dialog with `response` when it returns UF_UI_CB_EXIT_DIALOG.
 * Without a handler the dialog closes when `close_without_handler`. */
void styler_call(styler_dialog &dialog, const char *item_id, int reason, int response,
                 bool close_without_handler);

/* Carries out one action line (blank lines and comments do nothing); a
 * bad line is reported in the transcript and ignored. */
void styler_perform(styler_dialog &dialog, const std::string &line);

/* The first word of `line` when it names no action; "" for an action, a
 * blank line or a comment. */
std::string styler_unknown_action(const std::string &line);

/* Writes every item's value, sensitivity, visibility, label and entries to
 * the transcript. */
void styler_show(const styler_dialog &dialog);

#endif
