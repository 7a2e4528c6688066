#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "run/raw_log.h"
#include "run/run_lines.h"
#include "raw_log_text.h"

namespace zemt {
namespace {

std::vector<Text> LinesOf(const RawLog& log) {
    std::vector<Text> lines;
    for (size_t k = 0; k < log.LineCount(); ++k) lines.push_back(testing::LineAt(log, k));
    return lines;
}

// The same text cut into chunks in several ways: byte by byte, whole, and random splits.
std::vector<std::vector<Text>> Chunkings(const Text& text) {
    std::vector<std::vector<Text>> result;
    std::vector<Text> bytes;
    for (char c : text) bytes.emplace_back(1, c);
    result.push_back(bytes);
    result.push_back({text});
    std::mt19937 random(20261216);
    for (int round = 0; round < 20; ++round) {
        std::vector<Text> chunks;
        for (size_t at = 0; at < text.size();) {
            const size_t length = std::uniform_int_distribution<size_t>(0, 4)(random);
            chunks.push_back(text.substr(at, length));
            at += length;
        }
        result.push_back(chunks);
    }
    return result;
}

TEST(RawLog, CountsAndReadsLinesUnderEveryChunking) {
    struct Case {
        Text text;
        std::vector<Text> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\n", {"one"}},
        {"one\r\ntwo\rthree\nfour", {"one", "two", "three", "four"}},
        {"\r\n\r\nx\r\n", {"", "", "x"}},
        {"a\n\rb", {"a", "", "b"}},      // LF then CR: two line breaks
        {"a\r\r\nb\r", {"a", "", "b"}},  // CR, then CR LF
        {Text("x\0y\r\n", 6), {"xy"}},   // a NUL byte costs only itself
        // Lines about sixteen bytes long, each break at another place of a 16-byte step.
        {"0123456789abcde\n0123456789abcdef\r\n0123456789abcdefg\r0123456789abcdefghijklmnopqrstuv\n\r",
         {"0123456789abcde", "0123456789abcdef", "0123456789abcdefg", "0123456789abcdefghijklmnopqrstuv", ""}},
        {"no break in thirty-three bytes..\r\n", {"no break in thirty-three bytes.."}},
    };
    // Tiny blocks make every line and every chunk cross a block's end.
    for (const size_t blockSize : {size_t{1}, size_t{2}, size_t{4}, size_t{8}, RawLog::kDefaultBlockSize}) {
        for (const auto& c : cases) {
            for (const auto& chunks : Chunkings(c.text)) {
                RawLog log(blockSize);
                for (const auto& chunk : chunks) log.Append(chunk);
                EXPECT_EQ(LinesOf(log), c.lines)
                    << "text: " << c.text << ", " << chunks.size() << " chunks, blocks of " << blockSize;
                EXPECT_EQ(testing::LineAt(log, c.lines.size()), "");
                Text kept = c.text;
                kept.erase(std::remove(kept.begin(), kept.end(), '\0'), kept.end());
                EXPECT_EQ(testing::AllBytes(log), kept) << "blocks of " << blockSize;
            }
        }
    }
}

TEST(RawLog, CutsLongLinesOnReadingAndInTheViewButKeepsEveryByte) {
    struct Collect : RawLogView {
        void ShowAppended(const Text& text) override { shown += text; }
        Text shown;
    } view;
    RawLog log;
    log.SetView(&view);
    const Text longLine(5000, '#');
    log.Append(longLine.substr(0, 3000));
    log.Append(longLine.substr(3000) + "\r\nnext");
    EXPECT_EQ(testing::LineAt(log, 0), longLine.substr(0, RawLog::kMaxLineLength));
    EXPECT_EQ(testing::LineAt(log, 1), "next");
    EXPECT_EQ(testing::AllBytes(log), longLine + "\r\nnext");
    EXPECT_EQ(view.shown, longLine.substr(0, RawLog::kMaxLineLength) + "\nnext");
}

TEST(RawLog, FinishedLineCountIsTheLineTheNextByteLandsIn) {
    RawLog log;
    EXPECT_EQ(log.FinishedLineCount(), 0u);
    log.Append("a\r\nb");
    EXPECT_EQ(log.FinishedLineCount(), 1u);  // continues the unfinished line
    log.Append("\r");
    EXPECT_EQ(log.FinishedLineCount(), 2u);
    log.Append("\n");  // the LF belongs to the CR before it
    EXPECT_EQ(log.FinishedLineCount(), 2u);
}

TEST(RawLog, ShowsOneLineBreakPerLineAndWholeCharactersInTheView) {
    struct Collect : RawLogView {
        void ShowAppended(const Text& text) override { pieces.push_back(text); }
        std::vector<Text> pieces;
    } view;
    RawLog log;
    log.SetView(&view);
    for (const Text chunk : {"a\r", "\nb\r", "c\xC3", "\xA9\n", "\xE9", "\xC3"}) log.Append(chunk);
    log.FlushView();
    // A UTF-8 sequence split between chunks reaches the view whole; a byte
    // that only looked like the start of one is shown by the next append or the flush.
    EXPECT_EQ(view.pieces, (std::vector<Text>{"a\n", "b\n", "c", "\xC3\xA9\n", "\xE9", "\xC3"}));
}

// A run's lines start at its own first byte, also where the last run's
// unfinished line fills its block to the end: nothing of that line is the
// new run's, before its bytes come and after.
TEST(RunLines, TheLastRunsOpenLineIsNoneOfTheNextRunsLines) {
    for (const Text& last : {Text("Writing | ####"), Text(16, '#')}) {  // the second fills a block exactly
        RawLog log(16);
        log.Append(last);
        const RunLines lines(log);
        Text scratch;
        EXPECT_EQ(lines.Count(), 0) << last;
        EXPECT_EQ(lines.LineView(0, scratch), "") << last;
        log.Append("avrdude: error\r\nnext");
        EXPECT_EQ(lines.Count(), 2) << last;
        EXPECT_EQ(lines.LineView(0, scratch), "avrdude: error") << last;
        EXPECT_TRUE(lines.IsFinished(0)) << last;
        EXPECT_EQ(lines.LineView(1, scratch), "next") << last;
        EXPECT_EQ(lines.LineView(2, scratch), "") << last;
    }
}

}  // namespace
}  // namespace zemt
