// The bus's errors are named once, in BusNames.h: the interface's description lists the same.
#include "BusNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace korvanel {
namespace {

TEST(BusNames, TheInterfaceListsEveryErrorAndNoOther)
{
    std::ifstream xml(KORVANEL_BUS_XML);
    ASSERT_TRUE(xml) << KORVANEL_BUS_XML;
    std::stringstream text;
    text << xml.rdbuf();
    std::smatch listed;
    const std::string all = text.str();
    ASSERT_TRUE(std::regex_search(all, listed, std::regex(R"(NAME\s+one of ([A-Za-z,\s]+) \()")))
        << "the description lists no errors";
    std::string names;
    for (const BusErrorKind &kind : BusErrors)
        names += (names.empty() ? "" : ", ") + std::string(kind.name);
    EXPECT_EQ(std::regex_replace(listed[1].str(), std::regex(R"(\s+)"), " "), names);
}

// The properties announced are those the interface says it announces, and no other.
TEST(BusNames, TheAnnouncedPropertiesAreThoseTheInterfaceMarks)
{
    std::ifstream xml(KORVANEL_BUS_XML);
    ASSERT_TRUE(xml) << KORVANEL_BUS_XML;
    std::stringstream text;
    text << xml.rdbuf();
    const std::string all = text.str();
    const std::regex property(
        R"re(<property name="(\w+)"[^>]*>(?:(?!</property>)[\s\S])*EmitsChangedSignal" value="(\w+)")re");
    std::vector<std::string> marked;
    for (auto it = std::sregex_iterator(all.begin(), all.end(), property);
         it != std::sregex_iterator(); ++it) {
        if ((*it)[2] == "true")
            marked.push_back((*it)[1]);
    }
    std::vector<std::string> announced(std::begin(AnnouncedProperties),
                                       std::end(AnnouncedProperties));
    std::sort(marked.begin(), marked.end());
    std::sort(announced.begin(), announced.end());
    EXPECT_EQ(announced, marked);
}

// The window and the timed form call the service's Lend by the name the interface gives it.
TEST(BusNames, LendIsTheInterfacesMethodWithNoArguments)
{
    std::ifstream xml(KORVANEL_BUS_XML);
    ASSERT_TRUE(xml) << KORVANEL_BUS_XML;
    std::stringstream text;
    text << xml.rdbuf();
    EXPECT_NE(text.str().find("<method name=\"" + std::string(LendMethod) + "\"/>"),
              std::string::npos);
}

// A command handed to korvanel ends with the status its error stands for, and one it does not
// know (a newer korvanel's) as an action that did not come to its end.
TEST(BusNames, EachErrorComesBackToItsStatus)
{
    for (const BusErrorKind &kind : BusErrors) {
        EXPECT_EQ(statusOfBusError(busErrorFullName(kind.error)), kind.status) << kind.name;
        if (kind.error != BusError::Busy) {
            EXPECT_EQ(BusErrors[static_cast<std::size_t>(busErrorOfStatus(kind.status))].status,
                      kind.status)
                << kind.name;
        }
    }
    EXPECT_EQ(statusOfBusError("io.github.korvanel.Korvanel1.Error.Newer"), ExitActionUnfinished);
    EXPECT_EQ(statusOfBusError("org.freedesktop.DBus.Error.NoReply"), ExitActionUnfinished);
}

} // namespace
} // namespace korvanel
