/*
 * Expands a PCX file into rows of samples and collects broken rules as text instead of throwing.
 * The header gives the row length and row count, one loop then expands runs until the picture is
 * full or the palette is reached, and the palette is checked last. Most faults let decoding go on,
 * so one file can report several; a file too short for header and palette returns at once.
 */
#include "reference_pcx.h"

// Low byte first: D0 27 gives 10192. The caller must ensure that `at` + 1 lies inside the span.
uint16_t read_u16(std::span<const uint8_t> bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

DecodedPcx decode_reference_pcx(std::span<const uint8_t> file)
{
    constexpr size_t kHeader = 128, kPalette = 769;
    DecodedPcx out;
    if (file.size() < kHeader + kPalette) {
        out.faults.push_back("file shorter than header and palette");
        return out;
    }
    out.bytes_per_line = read_u16(file, 66);
    // Both window bounds are inclusive: 0 to 538 makes 539 rows.
    out.rows = read_u16(file, 10) - read_u16(file, 6) + 1;
    const size_t data_end = file.size() - kPalette;
    out.run_length_bytes = data_end - kHeader;
    out.samples.reserve(size_t(out.bytes_per_line) * out.rows);

    size_t at = kHeader;
    int column = 0;
    while (out.samples.size() < size_t(out.bytes_per_line) * out.rows && at < data_end) {
        const uint8_t byte = file[at++];
        int count = 1;
        uint8_t value = byte;
        if (byte >= 0xC0) {
            count = byte - 0xC0;
            if (at >= data_end) {
                out.faults.push_back("run marker without a value at the end of the data");
                break;
            }
            value = file[at++];
            // `at` is already past marker and value, hence the - 2 to name the marker.
            if (count == 0) {
                out.faults.push_back("run of count 0 at byte " + std::to_string(at - 2));
            }
        }
        if (column + count > out.bytes_per_line) {
            out.faults.push_back("run crosses the end of row " + std::to_string(out.samples.size() / out.bytes_per_line));
        }
        out.samples.insert(out.samples.end(), static_cast<size_t>(count), value);
        // Wraps at row ends; after a crossing run the count goes on from the true column, so later
        // rows are not blamed too.
        column = (column + count) % out.bytes_per_line;
    }
    if (out.samples.size() != size_t(out.bytes_per_line) * out.rows) {
        out.faults.push_back("decoded " + std::to_string(out.samples.size()) + " samples, expected " +
                             std::to_string(size_t(out.bytes_per_line) * out.rows));
    }
    if (at != data_end) {
        out.faults.push_back("run-length data ends at byte " + std::to_string(at) + ", the palette begins at " +
                             std::to_string(data_end));
    }
    if (file[data_end] != 12) {
        out.faults.push_back("trailing palette does not start with 12");
    }
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            if (file[data_end + 1 + 3 * i + c] != i) {
                out.faults.push_back("palette entry " + std::to_string(i) + " is not grey " + std::to_string(i));
                // One wrong entry ends the check, or a bad palette could add hundreds of faults.
                return out;
            }
        }
    }
    return out;
}
