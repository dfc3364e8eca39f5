/* Texts and figures that the post run and the interactive conversion both
 * report: the settings, the check sums, and the machining time in seconds,
 * minutes and hours.  The two entries split the time into its figures with different
 * precisions, each as its users have always seen it. */
#include <cstdio>

#include "feed_arithmetic.h"
#include "run_report.h"
#include "valtor.h"

void write_settings_lines(void (*write_line)(const char *text))
{
    const conversion_settings *c = &valtor.settings;
    char text[message_size];
    std::snprintf(text, sizeof text,
                  "\n\t Максимально допустимая подача при полном реверсе (мм/мин)= %.0f ",
                  c->reverse_feed_limit);
    write_line(text);
    std::snprintf(text, sizeof text,
                  "\n\t Максимально допустимая подача холостого хода (мм/мин)= %.0f ", c->max_feed);
    write_line(text);
    std::snprintf(text, sizeof text, "\n\t Ускорение (мм/(сек*сек))= %.0f ", c->acceleration);
    write_line(text);
    std::snprintf(text, sizeof text, "\n\t Центростремительное ускорение (мм/(сек*сек))= %.0f ",
                  c->centripetal_acceleration);
    write_line(text);
    std::snprintf(text, sizeof text, "\n\t Дистанция для торможения на окружности (мм)= %.2f ",
                  c->arc_brake_distance);
    write_line(text);
    std::snprintf(text, sizeof text, "\n\t Нумерация кадров = %d \n", (int)c->five_digit_numbering);
    write_line(text);
}

void compose_check_sums(char text[message_size])
{
    const converter_state *s = &valtor.state;
    std::snprintf(text, (size_t)message_size,
                  "\n Контрольные суммы:\n SUMX =%10.2f mm\n SUMY =%10.2f mm\n SUMZ =%10.2f mm\n",
                  s->sum_x, s->sum_y, s->sum_z);
}

void compose_time_line(char text[message_size], float seconds, float minutes, int32_t hours,
                       float rest)
{
    std::snprintf(
        text, (size_t)message_size,
        "\n Время выполнения программы -> \n %10.0f (сек ) = %.1f (мин) = %d (ч) %.1f (мин)\n",
        seconds, minutes, (int)hours, rest);
}

void post_time_figures(float seconds, float *minutes, int32_t *hours, float *rest)
{
    /* Minutes in double rounded to single, hours truncated from single
     * (saturated like a feed limit: a time can be infinite), the remainder
     * in double rounded to single. */
    *minutes = (float)((double)seconds / 60.0);
    *hours = truncate_feed(*minutes / 60.0f);
    *rest = (float)(((double)*minutes / 60.0 - *hours) * 60.0);
}

void interactive_time_figures(float seconds, float *minutes, int32_t *hours, float *rest)
{
    /* Only the last product is formed in double and rounded back. */
    *minutes = seconds / 60.0f;
    float in_hours = *minutes / 60.0f;
    *hours = truncate_feed(in_hours); /* saturated: a time can be infinite */
    float fraction = in_hours - (float)*hours;
    *rest = (float)((double)fraction * 60.0);
}
