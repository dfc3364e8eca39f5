/* The time estimate of an arbitrary file: Time_cnt.
 *
 * Input: a flags byte (bit 0 feed coding, bit 1 acceleration 0, else 50
 * or, with bit 2, raw float bits from the next four bytes), then the file. */
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "time_estimate.h"
#include "valtor.h"

/* How many lines fgets gives for the text with a 100-byte buffer. */
static size_t piece_count(const std::string &text)
{
    size_t pieces = 0, in_piece = 0;
    for (char c : text) {
        in_piece++;
        if (c == '\n' || in_piece == (size_t)block_text_max) {
            pieces++;
            in_piece = 0;
        }
    }
    return pieces + (in_piece > 0 ? 1 : 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz_input in{data, size, 0};
    unsigned flags = in.byte();
    float acceleration = 50.0f;
    if (flags & 2u) {
        acceleration = 0.0f;
    } else if (flags & 4u) {
        uint32_t bits = in.word();
        std::memcpy(&acceleration, &bits, sizeof acceleration);
    }
    std::string text = in.rest();
    const std::string path = fuzz_path("timed.up");
    fuzz_write_file(path, text.data(), text.size());

    std::memset(&valtor, 0, sizeof valtor);
    valtor.settings.feed_coding = (int32_t)(flags & 1u);
    valtor.settings.acceleration = acceleration;

    int result = Time_cnt(path.c_str());
    FUZZ_CHECK(valtor.state.reader.file == nullptr, "Time_cnt left the file open");
    std::string after;
    FUZZ_CHECK(fuzz_read_file(path, &after) && after == text, "Time_cnt changed the file");
    if (has_inner_ctrl_z(text)) {
        FUZZ_CHECK(result == -1 && valtor.state.program_time == 0.0f &&
                       valtor.state.program_time2 == 0.0f,
                   "a file with a Ctrl-Z before its end: %d, %g s", result,
                   (double)valtor.state.program_time);
        return 0;
    }
    FUZZ_CHECK(result == 0, "Time_cnt of a readable file returned %d", result);
    /* A Ctrl-Z as the very last byte is no part of any line. */
    if (!text.empty() && text.back() == '\x1a')
        text.pop_back();
    FUZZ_CHECK(valtor.state.last_index >= 0 && valtor.state.last_index <= 2,
               "the window index ended at %d", (int)valtor.state.last_index);

    if (acceleration == 0.0f) {
        FUZZ_CHECK(valtor.state.program_time == 0.0f, "acceleration 0, yet %g s",
                   (double)valtor.state.program_time);
        if (valtor.settings.feed_coding == 0) {
            /* One pass per line but the first, at least one for a file
             * with a line; each adds 0.33 s to program_time2. */
            size_t lines = piece_count(text);
            size_t passes = lines == 0 ? 0 : lines == 1 ? 1 : lines - 1;
            float expected = 0.0f;
            for (size_t i = 0; i < passes; i++)
                expected = (float)((double)(expected + 0.0f) + 0.33);
            FUZZ_CHECK(valtor.state.program_time2 == expected,
                       "%zu lines: program_time2 %.9g, expected %.9g", lines,
                       (double)valtor.state.program_time2, (double)expected);
        }
    }

    std::memset(&valtor, 0, sizeof valtor);
    int missing = Time_cnt(fuzz_path("no-such-file.up").c_str());
    FUZZ_CHECK(missing == -1 && valtor.state.program_time == 0.0f &&
                   valtor.state.program_time2 == 0.0f,
               "a missing file gave %d", missing);
    return 0;
}
