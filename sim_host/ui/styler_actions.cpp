/* The actions a user (an action file or the terminal) performs on the
 * open styler dialog, and the calls of the plug-in's handlers they cause. */
#include "styler.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "sim_control.h"

// Turns one line of text into a change of the open dialog and a call of the plug-in's handler.
// styler_perform splits the line, checks the number of words and picks the action. Setting an item
// runs through the same steps for each kind: find it, test that the user can reach it, test its
// kind, store the new value, then go through styler_call. The ok and cancel actions reach
// styler_call with the dialog's own id instead of an item's. Closing means clearing is_open and
// filling response, which the loop that feeds the lines watches; a refused line leaves both alone.
static const char DIALOG_ITEM[] = "UF_STYLER_DIALOG_INDEX";

// Scans the table from the top and stops at the end-of-table reason or after table_count rows,
// whichever comes first. The first row with a handler that matches both id and reason is the one
// called; later rows for the same pair are not reached. The handler may call UF_STYLER_set_value
// on this same dialog before it returns, so item values can differ after the call.
void styler_call(styler_dialog &dialog, const char *item_id, int reason, int response,
                 bool close_without_handler)
{
    for (int i = 0; i < dialog.table_count; i++) {
        const UF_STYLER_callback_t &entry = dialog.table[i];
        if (entry.reason == UF_STYLER_END_OF_TABLE)
            break;
        if (entry.handler == nullptr || entry.item_id == nullptr || entry.reason != reason ||
            std::string(entry.item_id) != item_id)
            continue;
        UF_STYLER_event_t event = {item_id, reason};
        if (entry.handler(dialog.id, dialog.client_data, &event) == UF_UI_CB_EXIT_DIALOG) {
            dialog.is_open = false;
            dialog.response = response;
        }
        // Leaves even when the handler kept the dialog open. That is how an OK handler refuses bad
        // values: going on to the code below with close_without_handler true would close the
        // dialog anyway.
        return;
    }
    if (close_without_handler) {
        dialog.is_open = false;
        dialog.response = response;
    }
}

static void complain(const std::string &line, const std::string &problem)
{
    sim_transcript("dialog", ("ignored \"" + line + "\": " + problem).c_str());
}

/* The item an action names, which the user must be able to reach. */
static styler_item *reachable_item(styler_dialog &dialog, const std::string &line,
                                   const std::string &id)
{
    styler_item *item = styler_find_item(dialog, id.c_str());
    if (item == nullptr) {
        complain(line, "no item \"" + id + "\"");
        return nullptr;
    }
    if (!styler_item_reachable(dialog, *item)) {
        complain(line, "item \"" + id + "\" is hidden or insensitive");
        return nullptr;
    }
    return item;
}

/* reachable_item of one of two kinds (the same kind twice for one);
 * `wanted` names them for the complaint. */
static styler_item *item_to_set(styler_dialog &dialog, const std::string &line,
                                const std::string &id, styler_kind kind, styler_kind other_kind,
                                const char *wanted)
{
    styler_item *item = reachable_item(dialog, line, id);
    if (item == nullptr)
        return nullptr;
    if (item->kind != kind && item->kind != other_kind) {
        complain(line, "\"" + id + "\" is a " + styler_kind_name(item->kind) + ", not " + wanted);
        return nullptr;
    }
    return item;
}

// True only when the text is a decimal number to its last character: 12 passes, 12a stops at the a
// and fails, and a number too large for long fails through errno.
static bool whole_number(const std::string &text, long &value)
{
    // On an empty text strtol would stop at the terminating NUL with errno 0, which the test below
    // would take for the number 0.
    if (text.empty())
        return false;
    char *end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && errno == 0;
}

static void set_real(styler_dialog &dialog, const std::string &line, const std::string &id,
                     const std::string &text)
{
    styler_item *item = item_to_set(dialog, line, id, STYLER_REAL, STYLER_REAL, "a real");
    if (item == nullptr)
        return;
    char *end = nullptr;
    errno = 0;
    double value = std::strtod(text.c_str(), &end);
    // 1e999 is caught by errno, while inf and nan parse without an error and need the isfinite
    // test.
    if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(value)) {
        complain(line, "\"" + text + "\" is not a number");
        return;
    }
    // Stored before the call so that a handler asking through UF_STYLER_ask_value gets the new
    // value and can replace it.
    item->real_value = value;
    styler_call(dialog, item->id.c_str(), UF_STYLER_ACTIVATE_REASON, STYLER_RESPONSE_BY_ITEM,
                false);
}

static void set_toggle(styler_dialog &dialog, const std::string &line, const std::string &id,
                       const std::string &text)
{
    styler_item *item = item_to_set(dialog, line, id, STYLER_TOGGLE, STYLER_TOGGLE, "a toggle");
    if (item == nullptr)
        return;
    if (text != "0" && text != "1") {
        complain(line, "a toggle is set to 0 or 1");
        return;
    }
    item->integer_value = text == "1" ? 1 : 0;
    styler_call(dialog, item->id.c_str(), UF_STYLER_VALUE_CHANGED, STYLER_RESPONSE_BY_ITEM, false);
}

/* The entry that `text` names: its index (a whole number), else the entry
 * whose text is `text`, as the template holds it or in UTF-8 as a terminal
 * gives it; -1 when none is. */
static long named_entry(const styler_item &item, const std::string &text)
{
    long entry = 0;
    // A whole number is settled here and not compared with the texts: in a menu of three entries,
    // 25 gives -1 even if one of them reads 25.
    if (whole_number(text, entry))
        return entry >= 0 && entry < (long)item.entries.size() ? entry : -1;
    for (size_t i = 0; i < item.entries.size(); i++) {
        const std::string &name = item.entries[i];
        // A CP1251 character takes at most three bytes in UTF-8, and one more is needed for the
        // NUL: an entry of two Cyrillic letters gets 7 bytes and uses 5.
        std::vector<char> utf8(name.size() * 3 + 1);
        sim_cp1251_to_utf8(name.c_str(), utf8.data(), utf8.size());
        if (text == name || text == utf8.data())
            return (long)i;
    }
    return -1;
}

static void select_entry(styler_dialog &dialog, const std::string &line, const std::string &id,
                         const std::string &text)
{
    styler_item *item =
        item_to_set(dialog, line, id, STYLER_OPTION, STYLER_RADIO, "an option menu or radio box");
    if (item == nullptr)
        return;
    long entry = named_entry(*item, text);
    if (entry < 0) {
        // The subtraction cannot wrap below zero, because the template reader refuses an option
        // menu or radio box without entries.
        complain(line, "\"" + id + "\" has entries 0 to " +
                           std::to_string(item->entries.size() - 1) + " and no entry \"" + text +
                           "\"");
        return;
    }
    item->integer_value = (int)entry;
    // Option menus report a choice as an activation, radio boxes as a changed value; a handler
    // listed under the other reason is not called. The old selection is not compared, so choosing
    // the same entry again calls the handler again.
    int reason = item->kind == STYLER_OPTION ? UF_STYLER_ACTIVATE_REASON : UF_STYLER_VALUE_CHANGED;
    styler_call(dialog, item->id.c_str(), reason, STYLER_RESPONSE_BY_ITEM, false);
}

/* One line per action, for the help action; each begins with the
 * action's name. */
static const char *const action_help[] = {
    "set ID VALUE      a real item takes VALUE",
    "toggle ID 0|1     a toggle is switched off or on",
    "select ID ENTRY   an option menu or radio box takes the entry, by number from 0 or by its "
    "text",
    "ok                accept (the plug-in checks the values and may keep the dialog open)",
    "cancel            cancel",
    "back              close with the response Back",
    "show              every item: kind, value, sensitivity, visibility, label and entries",
    "help              this list",
};

// Takes the action names from action_help, comparing the whole command with the text before each
// line's first blank, so sel does not match select. An action added to styler_perform needs its
// line there too, or it counts as unknown here. Arguments are not checked.
std::string styler_unknown_action(const std::string &line)
{
    std::istringstream words(line);
    std::string command;
    if (!(words >> command) || command[0] == '#')
        return "";
    for (const char *text : action_help) {
        const char *end = std::strchr(text, ' ');
        if (command.compare(0, std::string::npos, text, end - text) == 0)
            return "";
    }
    return command;
}

/* A real as the transcript prints it: up to ten significant digits. */
static std::string number_text(double value)
{
    char text[64];
    snprintf(text, sizeof text, "%.10g", value);
    return text;
}

/* OK with a note for every real value the handler replaced, e.g. a value
 * out of range: the value typed, the value put in, and the range the
 * template states. */
static void accept(styler_dialog &dialog)
{
    std::vector<double> before;
    for (const styler_item &item : dialog.items)
        before.push_back(item.real_value);
    styler_call(dialog, DIALOG_ITEM, UF_STYLER_OK_REASON, UF_STYLER_RESPONSE_OK, true);
    for (size_t i = 0; i < dialog.items.size() && i < before.size(); i++) {
        const styler_item &item = dialog.items[i];
        // The handler can store a NaN through UF_STYLER_set_value. NaN never equals itself, so
        // without the second test an item that held NaN before and after would be noted as
        // replaced.
        bool same =
            item.real_value == before[i] || (std::isnan(item.real_value) && std::isnan(before[i]));
        if (item.kind != STYLER_REAL || same)
            continue;
        // If 120 was typed into an item len with the range 0 to 100 and the handler puts in 100,
        // the note reads: len: 120 replaced by 100 (range 0 to 100).
        std::string note = item.id + ": " + number_text(before[i]) + " replaced by " +
                           number_text(item.real_value);
        if (item.has_min && item.has_max)
            note += " (range " + number_text(item.min_value) + " to " +
                    number_text(item.max_value) + ")";
        sim_transcript("dialog", note.c_str());
    }
}

void styler_perform(styler_dialog &dialog, const std::string &line)
{
    std::istringstream words(line);
    std::vector<std::string> word;
    for (std::string w; words >> w;)
        word.push_back(w);
    if (word.empty() || word[0][0] == '#')
        return;
    sim_transcript("dialog", ("> " + line).c_str());
    const std::string &command = word[0];
    /* select's entry text may hold blanks: the rest of the line, its
     * words joined by single blanks. */
    if (command == "select" && word.size() > 3) {
        for (size_t i = 3; i < word.size(); i++)
            word[2] += " " + word[i];
        // Shrinking a vector does not move the elements it keeps, so the reference command stays
        // valid. A line such as select menu Two words arrives as four words and goes on as three,
        // the last being Two words.
        word.resize(3);
    }
    if ((command == "set" || command == "toggle" || command == "select") && word.size() != 3) {
        complain(line, command + " takes an item id and a value");
        return;
    }
    if ((command == "ok" || command == "cancel" || command == "back" || command == "show" ||
         command == "help") &&
        word.size() != 1) {
        complain(line, command + " takes nothing after it");
        return;
    }
    if (command == "set")
        set_real(dialog, line, word[1], word[2]);
    else if (command == "toggle")
        set_toggle(dialog, line, word[1], word[2]);
    else if (command == "select")
        select_entry(dialog, line, word[1], word[2]);
    else if (command == "ok")
        accept(dialog);
    else if (command == "cancel")
        styler_call(dialog, DIALOG_ITEM, UF_STYLER_CANCEL_REASON, UF_STYLER_RESPONSE_CANCEL, true);
    else if (command == "back") {
        // Unlike ok and cancel, back calls no handler, so the plug-in cannot keep the dialog open.
        dialog.is_open = false;
        dialog.response = UF_STYLER_RESPONSE_BACK;
    } else if (command == "show")
        styler_show(dialog);
    else if (command == "help") {
        for (const char *text : action_help)
            sim_transcript("dialog", text);
    } else
        complain(line, "unknown action \"" + command + "\" (help lists the actions)");
}

/* A text in double quotes, with " and \\ escaped as the template writes them. */
static std::string quoted(const std::string &text)
{
    std::string result = "\"";
    for (char c : text) {
        // These are the two escapes that split_words in the template reader undoes, so a printed
        // label can be copied into a template.
        if (c == '"' || c == '\\')
            result += '\\';
        result += c;
    }
    return result + "\"";
}

/* One item's line of the show action. */
static std::string describe(const styler_item &item)
{
    std::string text = item.id + " " + styler_kind_name(item.kind);
    if (!item.container.empty())
        text += " in=" + item.container;
    char number[64];
    switch (item.kind) {
    case STYLER_REAL:
        snprintf(number, sizeof number, " value=%.10g", item.real_value);
        text += number;
        break;
    case STYLER_TOGGLE: text += " value=" + std::to_string(item.integer_value); break;
    case STYLER_OPTION:
    case STYLER_RADIO:
        // The index needs no check here: parse_item, select_entry and UF_STYLER_set_value each
        // test it against the entries before it counts as the item's selection.
        text += " value=" + std::to_string(item.integer_value) + " (" +
                item.entries[item.integer_value] + ")";
        break;
    default: break;
    }
    text += std::string(" sensitive=") + (item.sensitive ? "1" : "0");
    text += std::string(" visible=") + (item.visible ? "1" : "0");
    if (item.kind == STYLER_REAL && item.has_min)
        text += " min=" + number_text(item.min_value);
    if (item.kind == STYLER_REAL && item.has_max)
        text += " max=" + number_text(item.max_value);
    if (!item.label.empty())
        text += " label=" + quoted(item.label);
    if (!item.entries.empty()) {
        text += " entries:";
        for (size_t i = 0; i < item.entries.size(); i++)
            text += " " + std::to_string(i) + "=" + quoted(item.entries[i]);
    }
    return text;
}

void styler_show(const styler_dialog &dialog)
{
    for (const styler_item &item : dialog.items)
        sim_transcript("dialog", describe(item).c_str());
}
