// The README's guide to running one's own program, followed word for word: its files and its
// command line are taken from the README itself and run from a job folder on a program kept in
// another folder, without a leading "%" and with one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/e2e_jobs.h"
#include "e2e/e2e_support.h"
#include "platform/files.h"
#include "support/test_support.h"

namespace kx {
namespace {

// The indented blocks of the guide that start with "# file: NAME" or "# run", by name ("run" for
// the command line), without their indentation and marker line.
std::map<std::string, std::string> GuideBlocks() {
    std::istringstream in(test::ReadFileBytes(test::FixturePath("../../README.md")));
    std::map<std::string, std::string> blocks;
    std::string current;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("    # file: ", 0) == 0) {
            current = line.substr(12);
            blocks[current];
            continue;
        }
        if (line == "    # run") {
            current = "run";
            blocks[current];
            continue;
        }
        if (current.empty()) continue;
        if (line.rfind("    ", 0) != 0) {
            current.clear();
            continue;
        }
        blocks[current] += line.substr(4) + "\n";
    }
    return blocks;
}

// The command line of the guide as arguments: words split at blanks, a quoted word unquoted.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if ((c == ' ' || c == '\n') && !quoted) {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

TEST(ReadmeGuideE2eTest, TheGuideRunsAProgramWithAndWithoutItsStartCode) {
    const auto blocks = GuideBlocks();
    for (const char* name : {"shop.ttl", "shop.ctl", "shop.mtl", "kirvex.ini", "run"})
        ASSERT_EQ(blocks.count(name), 1u) << name;
    std::vector<std::string> args = Words(blocks.at("run"));
    ASSERT_GE(args.size(), 2u);
    ASSERT_EQ(args.front(), "kirvex");
    args.erase(args.begin());

    // The program written for the test: a slot 5 deep along Y 15 through the 40 x 30 x 20 block.
    const std::string body =
        "G21 G17 G40 G49 G80 G90\nT1 M06\nS5000 M03\nG00 X-10. Y15.\nG43 Z25. H1\nG01 Z15. F500\n"
        "G01 X50.\nG00 Z50.\nM30\n";
    struct Variant {
        const char* name;
        std::string program;
        bool startCode;
    };
    const Variant variants[] = {{"without %", body, false}, {"with %", "%\n" + body + "%\n", true}};
    for (const Variant& v : variants) {
        SCOPED_TRACE(v.name);
        test::TempDir root;
        ASSERT_EQ(mkdir(root.file("prog").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(root.file("job").c_str(), 0700), 0);
        root.write("prog/part.nc", v.program);
        for (const char* name : {"shop.ttl", "shop.mtl", "kirvex.ini"}) root.write(std::string("job/") + name, blocks.at(name));
        std::string ctl = blocks.at("shop.ctl");
        // The guide: "EOR = %" for a program that starts with its "%" line.
        if (v.startCode) ctl = std::regex_replace(ctl, std::regex("EOR =\n"), "EOR = %\n");
        root.write("job/shop.ctl", ctl);
        root.write("job/kirvex.mes", test::ReadFileBytes(test::FixturePath("../../examples/kirvex.mes")));
        const std::string job = root.file("job/");
        const int status = test::WaitKirvex(test::StartKirvexIn(job, args, "/dev/null"), 60000);
        ASSERT_EQ(status, 0) << test::ReadFileBytes(job + "out.txt");
        const std::string log = test::ReadFileBytes(job + "kirvex.log");
        EXPECT_TRUE(std::regex_match(log, std::regex(kStamp + ".*prog/part\\.nc\n\n?"))) << log;
        // The binary STL of the cut block: 80-byte header, facet count, 50 bytes a facet.
        const std::string stl = test::ReadFileBytes(job + "part.stl");
        ASSERT_GT(stl.size(), 84u);
        const auto facets = static_cast<std::uint32_t>(static_cast<unsigned char>(stl[80])) |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(stl[81])) << 8 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(stl[82])) << 16 |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(stl[83])) << 24;
        EXPECT_EQ(stl.size(), 84u + 50u * facets);
        EXPECT_GT(facets, 12u);  // more than the faces of the uncut block
    }
}

}  // namespace
}  // namespace kx
