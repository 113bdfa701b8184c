/*
 * Tests the gamma table value: scaling by a brightness, the linear table, the zero check, and the
 * round trip against a simulated display's calibrated and current tables. capture reads what the
 * display holds, adjust returns a scaled copy that records its brightness, and apply writes a
 * table back. When the table is zero, apply instead writes the linear table, logs a fault and
 * returns false.
 */
#include "engine/GammaTable.hpp"

#include "platform/log/SystemLog.hpp"
#include "platform/sim/SimulatedDesktop.hpp"
#include "tests/support/DesktopScope.hpp"

#include <gtest/gtest.h>

using noctavo::GammaTable;
using platform::sim::SimulatedDesktop;

namespace {

// The channels end at scale, scale × 255/510 and scale × 255/300, so they differ entry by entry; a
// scale of 0 makes every entry zero.
GammaTable ramp(float scale) {
    GammaTable table;
    for (int i = 0; i < 256; ++i) {
        table.red.push_back(scale * i / 255.f);
        table.green.push_back(scale * i / 510.f);
        table.blue.push_back(scale * i / 300.f);
    }
    table.samples = 256;
    return table;
}

TEST(GammaTable, AdjustScalesEveryEntryByTheFactorOfTheBrightness) {
    // The factors fit 0.08 + 0.92 × b^0.8: at 0.5, 0.5^0.8 ≈ 0.5743, and 0.92 × 0.5743 + 0.08 ≈
    // 0.6084. At 0 only the 0.08 floor is left, and at 1 the factor is exactly 1.
    const std::vector<std::pair<double, float>> cases{
        {0.25, 0.3834868f}, {0.5, 0.6084012f}, {0.75, 0.8108644f}, {0.0, 0.08f}, {1.0, 1.0f}};
    const GammaTable source = ramp(1);
    for (auto [brightness, factor] : cases) {
        const GammaTable scaled = source.adjust(brightness);
        EXPECT_EQ(scaled.brightness, brightness);
        EXPECT_EQ(scaled.samples, 256u);
        for (size_t i = 0; i < 256; ++i) {
            EXPECT_FLOAT_EQ(scaled.red[i], source.red[i] * factor) << brightness << " " << i;
            EXPECT_FLOAT_EQ(scaled.blue[i], source.blue[i] * factor) << brightness << " " << i;
        }
    }
}

TEST(GammaTable, FullBrightnessKeepsTheEntriesButIsNotTheSameTable) {
    const GammaTable source = ramp(1);
    // The red entries come out equal, so the inequality rests on another member, such as the
    // brightness that adjust records.
    const GammaTable scaled = source.adjust(1.0);
    EXPECT_EQ(scaled.red, source.red);
    EXPECT_NE(scaled, source);
}

TEST(GammaTable, LinearTableHas257EntriesAndUses256) {
    // The checked values fit i/256: entry 128 is 0.5, and entry 256 is 1.0, one past the 256
    // samples in use.
    const auto& linear = GammaTable::linear();
    ASSERT_EQ(linear.red.size(), 257u);
    EXPECT_EQ(linear.samples, 256u);
    EXPECT_EQ(linear.red.back(), 1.0f);
    EXPECT_EQ(linear.green[128], 0.5f);
    EXPECT_FALSE(linear.brightness);
}

TEST(GammaTable, ZeroTableTest) {
    // A table with no samples counts as zero even though its entries are not.
    GammaTable noSamples = ramp(1);
    noSamples.samples = 0;
    EXPECT_TRUE(noSamples.isZero());
    EXPECT_TRUE(ramp(0).isZero());
    GammaTable lastEntryOnly = ramp(0);
    lastEntryOnly.blue.back() = 0.1f; // every entry counts, not only the first `samples`
    lastEntryOnly.samples = 10;
    EXPECT_FALSE(lastEntryOnly.isZero());
}

TEST(GammaTable, CaptureAdjustAndApplyRoundTripOnADisplay) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    const auto id = desktop.plugDisplay({});
    const GammaTable captured = GammaTable::capture(id);
    EXPECT_EQ(captured.samples, 256u);
    EXPECT_EQ(captured.red, desktop.displayServices().calibratedTable(id)->red);
    const GammaTable half = captured.adjust(0.5);
    EXPECT_TRUE(half.apply(id));
    EXPECT_EQ(desktop.displayServices().currentTable(id)->green, half.green);
    EXPECT_EQ(GammaTable::capture(id).green, half.green);
}

TEST(GammaTable, ApplyingAZeroTableWritesTheLinearTableAndSaysSo) {
    const testsupport::DesktopScope scope;
    auto& desktop = SimulatedDesktop::shared();
    platform::sim::DisplaySetup spec;
    spec.gammaReadable = false;
    const auto id = desktop.plugDisplay(spec);
    // With the gamma unreadable, capture yields a zero table; the log line below shows that it has
    // samples=0.
    const GammaTable unreadable = GammaTable::capture(id);
    EXPECT_TRUE(unreadable.isZero());
    EXPECT_FALSE(unreadable.apply(id));
    // Only the first 256 of the linear table's 257 entries are compared, matching the 256 samples
    // that were written.
    auto written = desktop.displayServices().currentTable(id);
    EXPECT_EQ(written->samples, 256u);
    EXPECT_EQ(std::vector<float>(written->red.begin(), written->red.begin() + 256),
              std::vector<float>(GammaTable::linear().red.begin(),
                                 GammaTable::linear().red.begin() + 256));
    auto log = platform::log::SystemLog::shared().captured();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].type, platform::log::LogType::Fault);
    // The trailing space is where the log line's empty context value goes.
    EXPECT_EQ(log[0].text, "Zero gamma table: samples=0 ");
}

} // namespace
