/* The advice at the top of the HTML page: one item per advised setting. */
#include "report_html_advice.h"

#include <cstdio>

#include "setting_table.h"

namespace {

/* One advised setting as the page names it. */
struct advice_wording {
    // The name stands before " не ниже ", " не больше " or ": значения нет", so it is written in
    // the nominative with a capital letter.
    const char *name;                 /* as the item begins: "Ускорение" */
    const char *unit;                 /* "мм/с²" */
    // Held by reference, so the limits, decimals, step and direction of an item come from the
    // table and are not repeated here.
    const advised_setting_grid &grid; /* its row, grid and direction in the settings table */
    // Starts in lower case and has no full stop, because write_item puts it after "; в программе "
    // and adds the stop itself.
    const char *program_fix;          /* what to change in the program when no value does */
};

const advice_wording acceleration_wording = {
    u8"Ускорение", u8"мм/с²", acceleration_advice_grid,
    u8"удлините перемещения перед остановом или уменьшите подачу в исходной программе перед "
    u8"местами ошибок (торможение в окне)"};
const advice_wording arc_distance_wording = {
    u8"Дистанция торможения на окружности", u8"мм", arc_distance_advice_grid,
    u8"измените короткие дуги, которые тормозятся до останова: удлините дугу или уберите "
    u8"останов сразу после неё"};
const advice_wording reverse_wording = {
    u8"Подача при полном реверсе", u8"мм/мин", reverse_advice_grid,
    u8"измените исходную программу в местах ошибок (список внизу страницы)"};

/* value as printf's %.*f. */
std::string fixed(double value, int decimals)
{
    // snprintf cuts a longer number to 63 characters and still ends it with a zero byte, so an
    // extreme value cannot overrun the buffer. With 2 decimals, 2.5 becomes "2.50".
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

/* The item of one setting: its value and the check, or why there is none. */
void write_item(std::string *page, const advice_wording &w, const report_advice_value &v,
                double set_value)
{
    // The row indexes the table without a check, so the grid must name an existing row. The limits
    // are used only in the texts for a missing value.
    const conversion_setting &range = conversion_settings_table[w.grid.row];
    const int decimals = w.grid.decimals;
    // The sign tells which limit is the last one to try: positive the highest value, negative the
    // lowest, 0 neither, so both limits are named.
    const int searched = w.grid.direction;
    page->append("<li>");
    if (v.found) {
        // The grid counts steps per unit, which must not be 0: 10 steps per unit make a step of
        // 0.1.
        double step = 1.0 / w.grid.steps_per_unit;
        // The neighbouring value that still leaves errors lies below a minimum and above a
        // maximum. With a step of 0.1, "не ниже" 120.0 is shown with 119.9, and "не больше" 30.0
        // with 30.1.
        double short_of = v.at_least ? v.value - step : v.value + step;
        *page += std::string("<b>") + w.name + (v.at_least ? u8" не ниже " : u8" не больше ") +
                 fixed(v.value, decimals) + u8"\u00A0" + w.unit + "</b> (" + u8"сейчас " +
                 fixed(set_value, decimals) + u8"; при " + fixed(short_of, decimals) +
                 u8" ошибок " + std::to_string(v.errors_one_step_short) + ")";
    } else {
        *page += std::string("<b>") + w.name + u8": значения нет</b> — ";
        // A null reason becomes an empty string, since std::string must not be built from null. It
        // then matches no known reason and gets the last text.
        std::string why = v.why_none != nullptr ? v.why_none : "";
        // The test with a direction must come before the plain one, which would otherwise catch
        // both cases. With direction 1 and a highest value of 800, the item says that even 800
        // leaves errors.
        if (why == "no_value_in_range" && searched != 0)
            *page += std::string(searched > 0 ? u8"даже наибольшее допустимое значение "
                                                : u8"даже наименьшее допустимое значение ") +
                     fixed(searched > 0 ? range.high : range.low, decimals) + u8"\u00A0" +
                     w.unit + u8" оставляет ошибки; в программе " + w.program_fix + ".";
        else if (why == "no_value_in_range")
            *page += u8"ни одно допустимое значение (" + fixed(range.low, decimals) + u8"–" +
                     fixed(range.high, decimals) + u8"\u00A0" + w.unit +
                     u8") не убирает все ошибки; в программе " + w.program_fix + ".";
        else if (why == "not_monotone")
            *page += std::string(u8"ошибки то исчезают, то появляются снова при изменении этой "
                                 u8"настройки, одного порога нет; в программе ") +
                     w.program_fix + ".";
        else
            *page += std::string(u8"исходная программа больше не читается, значение не "
                                 u8"найдено; в программе ") +
                     w.program_fix + ".";
    }
    page->append("</li>\n");
}

} // namespace

void write_advice(std::string *page, const report_advice &advice, const report_settings &settings,
                  const report_result &result)
{
    // Leaving before anything is appended keeps the page free of a heading over an empty list.
    if (!advice.worked_out || result.valtor_error != 0 || result.error_count <= 0)
        return;
    page->append(u8"<div id=\"advice\">\n<h3>Что изменить в настройках</h3>\n<p>");
    // This promise rests on the items below: a found value is printed with its neighbour one step
    // away and the error count there, so the two texts must change together.
    page->append(u8"Каждое из значений ниже убирает все ошибки, если остальные настройки "
                 u8"оставить как есть; проверено повторным преобразованием: при этом значении "
                 u8"ошибок нет, на шаг ближе к нынешнему — есть.</p>\n<ul>\n");
    // Each call must pair a wording with the advice and the current value of the same setting, as
    // nothing checks that they match.
    write_item(page, acceleration_wording, advice.acceleration, settings.acceleration);
    write_item(page, arc_distance_wording, advice.arc_brake_distance,
               settings.arc_brake_distance);
    write_item(page, reverse_wording, advice.reverse_feed, settings.reverse_feed_limit);
    page->append("</ul>\n</div>\n");
}
