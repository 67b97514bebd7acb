// Which word a typo was likely meant to be, and when none is near enough to say.
#include "NearMiss.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanel {
namespace {

const std::vector<std::string_view> Options{
    "--help",  "-h",     "--version",   "--list", "-V",     "--service", "--device",
    "--debug", "--home", "--calibrate", "--aim",  "--fire", "--targets"};
const std::vector<std::string_view> CommandWords{"up", "down", "left", "right", "fire", "slow"};
const std::vector<std::string_view> Targets{"alice", "bob", "Bob", "carol2"};
const std::vector<std::string_view> FireWords{"fires", "fire"};

TEST(NearMiss, NamesTheWordATypoWasMeantToBe)
{
    struct Row {
        const char *typed;
        const std::vector<std::string_view> &words;
        const char *meant; // nullptr: none is near
    };
    for (const Row &row : {
             // Letter case alone, however far: the first word it matches wins.
             Row{"--Home", Options, "--home"},
             Row{"-v", Options, "-V"},
             Row{"-H", Options, "-h"},
             Row{"Alice", Targets, "alice"},
             Row{"BOB", Targets, "bob"},
             Row{"LEFT", CommandWords, "left"},
             // A prefix of one word only; of several it says nothing on its own.
             Row{"--hom", Options, "--home"},
             Row{"--cal", Options, "--calibrate"},
             Row{"--T", Options, "--targets"},
             Row{"c", Targets, "carol2"},
             Row{"fir", CommandWords, "fire"},
             Row{"--d", Options, nullptr},
             Row{"--", Options, nullptr},
             Row{"--lis", Options, "--list"},
             Row{"carol", Targets, "carol2"},
             // One or two edits: a letter changed, inserted, deleted, two neighbours swapped.
             Row{"--lsit", Options, "--list"},
             Row{"--lst", Options, "--list"},
             Row{"--frie", Options, "--fire"},
             Row{"-home", Options, "--home"},
             Row{"-h2", Options, "-h"},
             Row{"--versoin", Options, "--version"},
             Row{"--servise", Options, "--service"},
             Row{"--targest", Options, "--targets"},
             Row{"--debuf", Options, "--debug"},
             Row{"--ilts", Options, "--list"},
             Row{"list", Options, "--list"},
             Row{"alcie", Targets, "alice"},
             Row{"alcei", Targets, "alice"},
             Row{"lft", CommandWords, "left"},
             Row{"rigth", CommandWords, "right"},
             Row{"dwn", CommandWords, "down"},
             Row{"upp", CommandWords, "up"},
             Row{"fier", CommandWords, "fire"},
             // Equally near words: the first of the list wins ("bob" before "Bob"); a nearer
             // word wins over one that comes first.
             Row{"boc", Targets, "bob"},
             Row{"fira", FireWords, "fire"},
             // Three edits, or as many as half the longer word, are not near.
             Row{"--xyz", Options, nullptr},
             Row{"alxyz", Targets, nullptr},
             Row{"3s", Options, nullptr},
             Row{"-x", Options, nullptr},
             Row{"jump", CommandWords, nullptr},
             Row{"ab", CommandWords, nullptr},
             Row{"x", CommandWords, nullptr},
             Row{"2000", CommandWords, nullptr},
             Row{"dave", Targets, nullptr},
             Row{"", Targets, nullptr},
         }) {
        const std::optional<std::size_t> found = nearMiss(row.typed, row.words);
        const std::string got = found ? std::string(row.words[*found]) : "(none)";
        EXPECT_EQ(got, row.meant ? row.meant : "(none)") << row.typed;
    }
}

TEST(NearMiss, AHugeWordIsNeverNearAndTakesNoTime)
{
    const std::string huge(1 << 20, 'a');
    EXPECT_EQ(nearMiss(huge, Targets), std::nullopt);
    EXPECT_EQ(nearMiss("alice", {}), std::nullopt);
}

} // namespace
} // namespace korvanel
