/*
 * Checks the console's open-panel command. Each answer is queued for the next modal open panel, in
 * order. A chosen path also grants sandbox access beneath it. Once the queued answers run out, a
 * panel cancels. The command is listed in help.
 */
#include "platform/files/OpenPanel.hpp"
#include "platform/files/SandboxGrants.hpp"
#include "platform/sim/Console.hpp"

#include <gtest/gtest.h>
#include <sstream>

namespace platform::sim {
namespace {

TEST(OpenPanelCommand, AnswersTheNextPanelsInOrder) {
    std::istringstream in;
    std::ostringstream out;
    Console console{in, out};
    EXPECT_EQ(console.run("open-panel /srv/photos"), "the next open panel chooses /srv/photos\n");
    EXPECT_EQ(console.run("open-panel cancel"), "the next open panel is cancelled\n");
    auto& panel = files::OpenPanelService::shared();
    const auto chosen = panel.runModal({});
    EXPECT_EQ(chosen.response, files::ModalResponse::ok);
    EXPECT_EQ(chosen.paths, std::vector<std::string>{"/srv/photos"});
    // The chosen folder grants access to files inside it, not just to the folder itself.
    EXPECT_TRUE(files::SandboxGrants::shared().startAccessing("/srv/photos/a.png"));
    EXPECT_EQ(panel.runModal({}).response, files::ModalResponse::cancel);
    EXPECT_EQ(panel.runModal({}).response, files::ModalResponse::cancel); // nobody answered
    EXPECT_NE(console.run("help").find("open-panel ANSWER"), std::string::npos);
}

} // namespace
} // namespace platform::sim
