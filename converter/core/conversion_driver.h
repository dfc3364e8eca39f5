/* The conversion of a source program into an H33 program. */
#ifndef H33_CONVERSION_DRIVER_H
#define H33_CONVERSION_DRIVER_H

/* Results of Ptp_to_up. */
constexpr int convert_done = 0;
constexpr int convert_source_failed = -1; /* the source no regular file or not opened, a
                                            * read failed, or it ended short of its size */
constexpr int convert_output_failed = -2; /* the output names the source or is no regular
                                            * file or new name, or was not created, written,
                                            * closed or renamed into place whole */
/* Converts the program at source_path into the H33 program at
 * output_path: the header lines copied, then every block feed-limited,
 * braked and renumbered; the check sums are left in valtor.state.  The
 * program replaces the output only once it is whole (output_replacement.cpp).
 * convert_done, else convert_source_failed or convert_output_failed, and
 * then no output file is left behind. */
int Ptp_to_up(const char *source_path, const char *output_path);

/* Converts the program at source_path as Ptp_to_up does with the settings
 * in valtor.settings, in memory, writing nothing (no output, no listing,
 * no run log, no report), and returns the errors it counted; -1 when the
 * source could not be read.  With whole_count 0 the conversion ends at its
 * first counted error (the count is then 1 or more, not the whole count),
 * for a caller that asks only whether errors are counted.  valtor.state
 * and valtor.error_count are left as the trial leaves them. */
int trial_conversion_errors(const char *source_path, int whole_count);

#endif
