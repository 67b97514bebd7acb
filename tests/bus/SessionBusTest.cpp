// Who owns korvanel's name, as the bus daemon tells it: nobody, then the process of the
// connection that took it, then nobody once that connection has gone.
#include "SessionBus.h"
#include "BusNames.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace korvanel {
namespace {

TEST(SessionBus, TheNameOwnerIsTheProcessThatTookTheName)
{
    test::PrivateBus bus;
    ASSERT_EQ(bus.start(), std::nullopt);
    QDBusConnection asking = bus.connect("asking");
    EXPECT_EQ(korvanelNameOwner(asking), std::nullopt) << "nobody owns it yet";

    QString gone;
    {
        // No copy of the connection may outlive this scope, or it would not close.
        QDBusConnection owner = bus.connect("owner");
        gone = owner.name();
        ASSERT_TRUE(owner.registerService(BusName));
        const std::optional<NameOwner> named = korvanelNameOwner(asking);
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->unique, owner.baseService());
        EXPECT_EQ(named->pid, static_cast<unsigned>(::getpid()));
        EXPECT_EQ(named->uid, static_cast<unsigned>(::geteuid()));
    }

    bus.drop(gone);
    ASSERT_TRUE(test::waitFor([&] { return !korvanelNameOwner(asking).has_value(); }))
        << "the name is still said to be owned after its owner left";
}

} // namespace
} // namespace korvanel
