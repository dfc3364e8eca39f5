/* h33gen: seeded generator of source NC programs in the post's format.
 *
 *   h33gen --blocks N --seed S [--varied] [--out FILE]
 *       writes a program of about N blocks (default standard output);
 *   h33gen --case K --out FILE
 *       writes identity-check program K (a varied program of 50 to 300
 *       blocks from seed 1000 + K) and prints on standard output the
 *       h33host convert options that go with it.
 *
 * A program is a "%" line and blocks such as N001G01X1000Y-250F1500:
 * increments in hundredths of a millimetre, unsigned I/J/K centre offsets
 * of arcs that stay within one quadrant, plain feeds in mm/min, M, S and T
 * words on lines of their own.  Most moves are short G01 steps of a
 * surfacing path (raster rows with a step-over), with arcs, plunges, feed
 * changes, dwell-free tool stops and spindle lines in between.
 *
 * --varied adds what real posts rarely write but the converter must still
 * take: blanks inside and between words, moves below 0.21 mm, feeds above
 * the machine's limit, G18/G19 arcs, feed-only lines, L words, comments in
 * angle brackets, CR LF line ends, header lines before "%", a last "END"
 * line without a line end, signs such as "+" and "-0", values with points.
 *
 * The random source is a fixed 64-bit generator (splitmix64), not the
 * standard library's distributions, so a seed gives the same program with
 * every compiler. */
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct random_source {
    uint64_t state;
};

uint64_t next_random(random_source *r)
{
    uint64_t z = (r->state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

/* Uniform in [low, high]. */
long pick(random_source *r, long low, long high)
{
    uint64_t span = (uint64_t)(high - low) + 1;
    return low + (long)(next_random(r) % span);
}

/* 1 with probability per_mille / 1000. */
int chance(random_source *r, int per_mille)
{
    return pick(r, 0, 999) < per_mille;
}

struct program_writer {
    FILE *out;
    random_source random;
    int varied;
    long number; /* last block number written */
    long feed;   /* feed in force, mm/min */
    int motion;  /* 1, 2, 3 */
    int plane;   /* 17, 18, 19 */
    const char *line_end;
};

/* "N" and the next three-digit number (wrapping 999 -> 1). */
std::string block_number(program_writer *w)
{
    w->number = w->number >= 999 ? 1 : w->number + 1;
    char text[24]; /* "N" and any long */
    std::snprintf(text, sizeof text, "N%03ld", w->number);
    return text;
}

/* An axis word; in varied programs sometimes with a point, a plus sign or
 * blanks, as the word syntax allows. */
void add_word(program_writer *w, std::string *block, char letter, long value)
{
    char text[48];
    if (w->varied && chance(&w->random, 30)) {
        switch (pick(&w->random, 0, 5)) {
        case 0: std::snprintf(text, sizeof text, "%c%ld.", letter, value); break;
        case 1: std::snprintf(text, sizeof text, "%c%+ld", letter, value); break;
        case 2: std::snprintf(text, sizeof text, "%c %ld", letter, value); break;
        case 3: std::snprintf(text, sizeof text, "%c%ld ", letter, value); break;
        case 4:
            std::snprintf(text, sizeof text, "%c%ld.%02ld", letter, value, pick(&w->random, 0, 99));
            break;
        default:
            std::snprintf(text, sizeof text, "%c%s%ld", letter, value == 0 ? "-" : "", value);
            break;
        }
    } else {
        std::snprintf(text, sizeof text, "%c%ld", letter, value);
    }
    *block += text;
}

void emit(program_writer *w, const std::string &block)
{
    std::fputs(block.c_str(), w->out);
    std::fputs(w->line_end, w->out);
}

/* Perhaps a new feed on this block. */
void maybe_feed(program_writer *w, std::string *block, int per_mille)
{
    if (!chance(&w->random, per_mille))
        return;
    static const long feeds[] = {100, 150, 250, 400, 600, 800, 1000, 1200, 1500, 2000, 2400};
    long feed = feeds[pick(&w->random, 0, (long)(sizeof feeds / sizeof feeds[0]) - 1)];
    if (w->varied && chance(&w->random, 80))
        feed = pick(&w->random, 1, 12000);
    if (w->varied && chance(&w->random, 10))
        feed = 0;
    w->feed = feed;
    char text[24];
    std::snprintf(text, sizeof text, "F%ld", feed);
    *block += text;
}

void motion_word(program_writer *w, std::string *block, int motion)
{
    if (w->motion != motion || chance(&w->random, 20)) {
        char text[8];
        std::snprintf(text, sizeof text, "G%02d", motion);
        *block += text;
        w->motion = motion;
    }
}

/* A straight move with the given increments (0 components left out). */
void straight_move(program_writer *w, long x, long y, long z)
{
    std::string block = block_number(w);
    motion_word(w, &block, 1);
    if (x != 0)
        add_word(w, &block, 'X', x);
    if (y != 0)
        add_word(w, &block, 'Y', y);
    if (z != 0)
        add_word(w, &block, 'Z', z);
    if (x == 0 && y == 0 && z == 0)
        add_word(w, &block, 'X', 0);
    maybe_feed(w, &block, 25);
    emit(w, block);
}

/* A quarter-circle or shorter arc within one quadrant, radius r. */
void arc_move(program_writer *w)
{
    std::string block = block_number(w);
    if (w->varied && chance(&w->random, 150)) {
        int plane = (int)pick(&w->random, 17, 19);
        if (plane != w->plane) {
            char text[8];
            std::snprintf(text, sizeof text, "G%d", plane);
            block += text;
            w->plane = plane;
        }
    }
    motion_word(w, &block, (int)pick(&w->random, 2, 3));
    long r = pick(&w->random, 20, 5000);
    /* Start and end angles within one quadrant, as fractions of r. */
    long sx = pick(&w->random, 0, r), sy = r - sx / 2;
    long ex = pick(&w->random, 0, r), ey = r - ex / 2;
    long dx = ex - sx, dy = ey - sy;
    if (chance(&w->random, 500))
        dx = -dx;
    if (chance(&w->random, 500))
        dy = -dy;
    char a = 'X', b = 'Y', ia = 'I', ib = 'J';
    if (w->plane == 18) {
        b = 'Z';
        ib = 'K';
    }
    if (w->plane == 19) {
        a = 'Y';
        b = 'Z';
        ia = 'J';
        ib = 'K';
    }
    if (dx == 0 && dy == 0)
        dx = 1;
    if (dx != 0)
        add_word(w, &block, a, dx);
    if (dy != 0)
        add_word(w, &block, b, dy);
    add_word(w, &block, ia, sx);
    add_word(w, &block, ib, sy);
    maybe_feed(w, &block, 60);
    emit(w, block);
    if (w->plane != 17 && chance(&w->random, 300)) {
        std::string back = block_number(w) + "G17";
        w->plane = 17;
        emit(w, back);
    }
}

/* A line of its own: spindle, coolant, tool change, stop. */
void machine_line(program_writer *w)
{
    std::string block = block_number(w);
    switch (pick(&w->random, 0, 5)) {
    case 0: block += "S" + std::to_string(pick(&w->random, 10, 240) * 100) + "M03"; break;
    case 1: block += "M05"; break;
    case 2: block += "M08"; break;
    case 3: block += "M09"; break;
    case 4: block += "T0" + std::to_string(pick(&w->random, 1, 9)) + "M06"; break;
    default: block += "S" + std::to_string(pick(&w->random, 10, 240) * 100); break;
    }
    emit(w, block);
}

/* What varied programs add now and then. */
void odd_line(program_writer *w)
{
    std::string block;
    switch (pick(&w->random, 0, 8)) {
    case 0: /* feed only */
        block = block_number(w) + "F" + std::to_string(pick(&w->random, 0, 9000));
        break;
    case 1: /* blanks between words */
        block = block_number(w) + " G01 X" + std::to_string(pick(&w->random, -900, 900)) + " Y" +
                std::to_string(pick(&w->random, -900, 900)) + " F" +
                std::to_string(pick(&w->random, 50, 3000));
        break;
    case 2: /* an L word closes the block */
        block = block_number(w) + "G01X" + std::to_string(pick(&w->random, -500, 500)) + "L0" +
                std::to_string(pick(&w->random, 1, 9));
        break;
    case 3: /* a comment */
        block = block_number(w) + "G01Y" + std::to_string(pick(&w->random, -500, 500)) + "<PASS " +
                std::to_string(pick(&w->random, 1, 99)) + ">";
        break;
    case 4: /* a move below 0.21 mm */
        block = block_number(w) + "X" + std::to_string(pick(&w->random, -20, 20)) + "Y" +
                std::to_string(pick(&w->random, -14, 14));
        break;
    case 5: /* no move at all */ block = block_number(w) + "G04"; break;
    case 6: /* a feed far above the limit */
        block = block_number(w) + "G01Z" + std::to_string(pick(&w->random, -3000, 3000)) + "F" +
                std::to_string(pick(&w->random, 3000, 99999));
        break;
    case 7: /* a number without digits before its point, and a lone sign */
        block = block_number(w) + "X-." + std::to_string(pick(&w->random, 1, 99)) + "Y+" +
                std::to_string(pick(&w->random, 1, 999));
        break;
    default: /* an unnumbered line */
        block = "G01X" + std::to_string(pick(&w->random, -800, 800));
        break;
    }
    emit(w, block);
}

void write_program(FILE *out, uint64_t seed, long blocks, int varied)
{
    program_writer w = {};
    w.out = out;
    w.random.state = seed;
    w.varied = varied;
    w.motion = 0;
    w.plane = 17;
    w.line_end = varied && chance(&w.random, 100) ? "\r\n" : "\n";

    if (varied && chance(&w.random, 300)) {
        std::fputs("(GENERATED PROGRAM)", out);
        std::fputs(w.line_end, out);
        std::fprintf(out, "(SEED %" PRIu64 ")%s", seed, w.line_end);
    }
    std::fputs("%", out);
    std::fputs(w.line_end, out);

    /* Start-up: tool, spindle, approach. */
    emit(&w, block_number(&w) + "T01M06");
    emit(&w, block_number(&w) + "S" + std::to_string(pick(&w.random, 80, 240) * 100) + "M03");
    emit(&w, block_number(&w) + "G01Z-" + std::to_string(pick(&w.random, 500, 3000)) + "F2400");
    w.motion = 1;
    w.feed = 2400;

    long written = 3;
    long row_length = pick(&w.random, 40, 400); /* steps per raster row */
    long step = pick(&w.random, 8, 120);        /* hundredths of mm per step */
    long direction = 1;
    long in_row = 0;
    while (written < blocks) {
        long roll = pick(&w.random, 0, 999);
        if (varied && roll >= 930) {
            odd_line(&w);
        } else if (roll < 70) {
            arc_move(&w);
        } else if (roll < 78) {
            /* A post lifts the tool before a spindle or tool line; varied
             * programs sometimes stop right after an arc. */
            if (!varied || chance(&w.random, 700))
                straight_move(&w, 0, 0, pick(&w.random, 100, 2000));
            machine_line(&w);
        } else if (roll < 84) {
            /* a plunge or a lift */
            straight_move(&w, 0, 0, pick(&w.random, -400, 400));
        } else {
            /* a step of the raster: along the row, following the surface */
            long z = chance(&w.random, 600) ? pick(&w.random, -40, 40) : 0;
            if (in_row >= row_length) {
                straight_move(&w, 0, pick(&w.random, 10, 200), z);
                direction = -direction;
                in_row = 0;
            } else {
                straight_move(&w, direction * (step + pick(&w.random, -3, 3)), 0, z);
                in_row++;
            }
        }
        written++;
    }
    emit(&w, block_number(&w) + "M05");
    if (varied && chance(&w.random, 300)) {
        std::fputs("END", out); /* closes the program; no line end */
    } else {
        emit(&w, block_number(&w) + "M30");
    }
}

/* Settings of identity-check case k, as h33host convert options. */
void print_case_options(long k)
{
    random_source r = {0x5EEDull * 7919u + (uint64_t)k};
    static const char *const reverse[] = {"100", "50", "250", "1.5", "1000", "0"};
    static const char *const max_feed[] = {"1200", "2400", "600", "20", "1999.5"};
    static const char *const acc[] = {"50", "1", "200", "2400", "12.5"};
    static const char *const centripetal[] = {"5", "1.5", "100", "1200"};
    static const char *const arc_dist[] = {"50", "0.16", "5", "9998", "100"};
    static const char *const seqno[] = {"0", "1", "2", "3", "4", "5"};
    /* Case 0 and every tenth case: the post's defaults. */
    if (k % 10 == 0) {
        std::printf("--reverse 100 --max-feed 1200 --acc 50 --centripetal 5 --arc-dist 50 "
                    "--feed-code ON --seqno 0\n");
        return;
    }
    std::printf("--reverse %s --max-feed %s --acc %s --centripetal %s --arc-dist %s "
                "--feed-code %s --seqno %s\n",
                reverse[pick(&r, 0, 5)], max_feed[pick(&r, 0, 4)], acc[pick(&r, 0, 4)],
                centripetal[pick(&r, 0, 3)], arc_dist[pick(&r, 0, 4)],
                chance(&r, 700) ? "ON" : "OFF", seqno[pick(&r, 0, 5)]);
}

int usage(void)
{
    std::fprintf(stderr, "usage: h33gen --blocks N --seed S [--varied] [--out FILE]\n"
                         "       h33gen --case K --out FILE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    long blocks = -1;
    long case_number = -1;
    uint64_t seed = 1;
    int varied = 0;
    const char *out_path = nullptr;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (std::strcmp(arg, "--varied") == 0) {
            varied = 1;
        } else if (std::strcmp(arg, "--blocks") == 0 && value) {
            blocks = std::strtol(value, nullptr, 10);
            i++;
        } else if (std::strcmp(arg, "--seed") == 0 && value) {
            seed = std::strtoull(value, nullptr, 10);
            i++;
        } else if (std::strcmp(arg, "--case") == 0 && value) {
            case_number = std::strtol(value, nullptr, 10);
            i++;
        } else if (std::strcmp(arg, "--out") == 0 && value) {
            out_path = value;
            i++;
        } else {
            return usage();
        }
    }
    if (case_number >= 0) {
        random_source r = {1000u + (uint64_t)case_number};
        blocks = pick(&r, 50, 300);
        seed = 1000u + (uint64_t)case_number;
        varied = 1;
        if (out_path == nullptr)
            return usage();
    }
    if (blocks < 0)
        return usage();
    FILE *out = out_path ? std::fopen(out_path, "wb") : stdout;
    if (out == nullptr) {
        std::perror(out_path);
        return 1;
    }
    write_program(out, seed, blocks, varied);
    if (std::ferror(out) || (out != stdout && std::fclose(out) != 0)) {
        std::fprintf(stderr, "h33gen: write failed\n");
        return 1;
    }
    if (case_number >= 0)
        print_case_options(case_number);
    return 0;
}
