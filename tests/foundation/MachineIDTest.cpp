/*
 * Tests that a machine identifier is made from a serial number read from the first usable file in
 * a list of sources, and is random when no source holds one. Every identifier has the same form:
 * 28 characters, ending in '=', with no '/' or '+'. serialNumberHash returns nullopt when no
 * serial is found, and machineIDFrom then returns a new random identifier on each call, while
 * machineID() keeps a single value across calls.
 */
#include "foundation/MachineID.hpp"

#include "TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

// 28 characters with one trailing '=' is the base64 length of 20 bytes: ceil(20/3)*4 = 28, and the
// 2 leftover bytes leave one pad character.
void expectIdentifierForm(const std::string& id) {
    EXPECT_EQ(id.size(), 28u) << id;
    EXPECT_EQ(id.back(), '=') << id;
    EXPECT_EQ(id.find_first_of("/+"), std::string::npos) << id;
}

TEST(MachineID, SerialsGiveTheirDigestInBase64WithDotsForSlashAndPlus) {
    // Independently computed: base64 of the first 20 bytes of SHA-256 of the serial.
    EXPECT_EQ(identifierOfSerial("C02XYZ123"), "j0d7PUiaZ0rSJ8mW.2CA53QZx7E=");
    EXPECT_EQ(identifierOfSerial("serial-1"), "uvFRpp1pAfevevAiAWgzDqgam.0=");
    EXPECT_EQ(identifierOfSerial("abc"), "ungWv48Bz.pBQUDeXa4iI7ADYaM=");
}

TEST(MachineID, WhitespaceAroundTheSerialDoesNotCount) {
    // Spaces, tabs, CR and LF around the serial are trimmed before hashing, so all three spellings
    // give the bare serial's identifier.
    for (const std::string serial : {"  C02XYZ123", "C02XYZ123\n", "\t C02XYZ123 \r\n"}) {
        EXPECT_EQ(identifierOfSerial(serial), "j0d7PUiaZ0rSJ8mW.2CA53QZx7E=");
    }
}

TEST(MachineID, RandomIdentifiersHaveTheFormAndDiffer) {
    const auto first = randomHash(), second = randomHash();
    expectIdentifierForm(first);
    expectIdentifierForm(second);
    EXPECT_NE(first, second);
}

TEST(MachineID, TheFirstSourceHoldingASerialGivesTheIdentifier) {
    testing::TemporaryFolder folder;
    const auto serial = folder.write("serial", "  C02XYZ123\n");
    const auto blank = folder.write("blank", " \t\n");
    const auto other = folder.write("other", "abc");
    // A missing file, a file holding only whitespace, and a folder are all skipped. The first
    // source that holds a serial decides the result, so "other", listed after it, has no effect.
    const std::vector<SerialSources> cases{
        {serial},
        {folder / "missing", serial},
        {blank, serial, other},
        {folder.path(), serial}, // a folder holds no serial
    };
    for (const auto& sources : cases) {
        // Streams sources[0] so that a failure shows which case broke.
        EXPECT_EQ(serialNumberHash(sources), "j0d7PUiaZ0rSJ8mW.2CA53QZx7E=") << sources[0];
        EXPECT_EQ(machineIDFrom(sources), "j0d7PUiaZ0rSJ8mW.2CA53QZx7E=") << sources[0];
    }
}

TEST(MachineID, WithoutASerialEveryStartGetsAnotherRandomIdentifier) {
    testing::TemporaryFolder folder;
    const auto blank = folder.write("blank", "\n   \n");
    const auto empty = folder.write("empty", "");
    // Neither an empty list nor sources that are missing, blank, empty or a folder yield a serial.
    const std::vector<SerialSources> cases{
        {},
        {folder / "missing"},
        {blank, empty, folder.path()},
    };
    for (const auto& sources : cases) {
        EXPECT_EQ(serialNumberHash(sources), std::nullopt);
        // Two calls with the same sources must differ, so a random result is not kept per source
        // list.
        const auto first = machineIDFrom(sources), second = machineIDFrom(sources);
        expectIdentifierForm(first);
        expectIdentifierForm(second);
        EXPECT_NE(first, second);
    }
}

TEST(MachineID, IsStableAndMadeFromTheSerialWhenThereIsOne) {
    expectIdentifierForm(machineID());
    EXPECT_EQ(machineID(), machineID());
    // Checks equality with the serial only on a machine that has one.
    if (const auto serial = serialNumberHash()) {
        EXPECT_EQ(machineID(), *serial);
        EXPECT_EQ(serialNumberHash(), serial); // another start on this machine: the same
    }
}

} // namespace
} // namespace kelvara
