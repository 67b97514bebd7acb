// Prints what korvanel --list prints for devices made up on the fake HID system, with the
// calibrations of the settings file a run would read ($XDG_CONFIG_HOME), so that
// readme-samples.sh can hold the README's samples of the list to the program's own words
// without a launcher plugged in. It ends with the status --list would end with.
//
// Standard input: one device a line, in node order, "NODE PORT KIND" (PORT "-" for none):
//   ready          a launcher the user may open
//   no-access      a launcher whose node the user may not open
//   in-use PID NAME  a launcher another process holds
//   not-launcher   a device of the launcher's IDs with a weather station's reports
#include "FakeHidOs.h"
#include "Launcher.h"
#include "LauncherList.h"
#include "SettingsFile.h"
#include "SettingsWords.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

using namespace korvanel;

namespace {

// A mouse: listed by the system, never by korvanel; it fills the node numbers before a device.
constexpr std::uint16_t OtherVendor = 0x046d;
constexpr std::uint16_t OtherProduct = 0xc077;

int fail(const std::string &why)
{
    std::cerr << "print_launcher_list: " << why << '\n';
    return 2;
}

} // namespace

int main()
{
    test::FakeHidOs hid;
    std::map<std::string, hid::NodeProbe> probes;
    int nextNode = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string node, port, kind;
        if (!(words >> node >> port >> kind))
            return fail("not NODE PORT KIND: " + line);
        const std::string prefix = "/dev/hidraw";
        if (node.rfind(prefix, 0) != 0)
            return fail("not a hidraw node: " + node);
        const int number = std::stoi(node.substr(prefix.size()));
        if (number < nextNode)
            return fail("nodes out of order: " + node);
        for (; nextNode < number; ++nextNode)
            hid.plug("other" + std::to_string(nextNode), OtherVendor, OtherProduct, 8, 8);
        const std::string instance = "device" + std::to_string(nextNode++);
        if (kind == "not-launcher")
            hid.plug(instance, LauncherVendorId, LauncherProductId,
                     test::FakeHidOs::vendorDescriptor(16, 2, 1));
        else
            hid.plug(instance, LauncherVendorId, LauncherProductId,
                     test::FakeHidOs::vendorDescriptor(8, 8));
        if (port != "-")
            hid.setPort(instance, port);
        hid::NodeProbe &probe = probes[node];
        if (kind == "no-access") {
            probe.accessError = EACCES;
        } else if (kind == "in-use") {
            probe.locked = true;
            if (!(words >> probe.holderPid >> probe.holderName))
                return fail("in-use needs PID NAME: " + line);
        } else if (kind != "ready" && kind != "not-launcher") {
            return fail("unknown kind " + kind);
        }
    }

    const std::vector<ListedLauncher> launchers =
        listLaunchers(hid, [&probes](const std::string &node) { return probes[node]; });
    auto read = readKnownPositionsFile(QProcessEnvironment::systemEnvironment());
    if (const auto *error = std::get_if<SettingsError>(&read))
        return fail(settingsErrorText(*error));
    const KnownPositions positions = std::get<KnownPositionsFile>(read).positions;
    const std::size_t count = launcherCount(launchers);
    std::cout << launcherListText(launchers, [&](const ListedLauncher &launcher) {
        return calibrationOf(positions, launcher, count);
    });
    return launcherListStatus(launchers);
}
