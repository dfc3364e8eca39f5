/* What makes a line of a program an NC block, for the warning on a source
 * that holds none.  Header only, standard library only: valtor's report
 * and h33host both compile it. */
#ifndef H33_NC_BLOCK_H
#define H33_NC_BLOCK_H

/* True when the line's first character other than a blank or a tab is an
 * address word: an upper-case letter followed by a digit, a sign or a
 * point ("N010G01X100", "G01 X1", "X-5").  Comments, "%", empty lines and
 * text are not blocks.  `line` is the start of a line, terminated. */
inline bool line_is_nc_block(const char *line)
{
    while (*line == ' ' || *line == '\t')
        ++line;
    if (line[0] < 'A' || line[0] > 'Z')
        return false;
    char value = line[1];
    return (value >= '0' && value <= '9') || value == '+' || value == '-' || value == '.';
}

#endif
