/* The conversion started outside the machining application. */
#ifndef H33_INTERACTIVE_H
#define H33_INTERACTIVE_H

/* Results of run_interactive. */
constexpr int interactive_done = 0;            /* converted and listed, or the file box
                                                 * was cancelled */
constexpr int interactive_no_directory = -1;   /* no dialog directory for the file box */
constexpr int interactive_no_file_box = -2;    /* the file box could not be shown */
constexpr int interactive_menu_cancelled = -3; /* the parameter menu was not accepted */
constexpr int interactive_not_listed = -4;     /* the converted file could not be listed */
/* The conversion started outside the machining application: the file box
 * for the source, the parameter menu for the settings, then the source
 * converted into SOURCE_n33.up, timed and listed whole.  One of the
 * results above. */
int run_interactive(void);

#endif
