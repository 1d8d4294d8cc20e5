// A sample level of each edition laid out, dealt and drawn on the felt; the
// pictures land in the build's "test_shots" folder for a look.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/image_io.h"
#include "card_table_fixture.h"

namespace {

using card_test::CardTableFixture;

struct ShotCase {
    const char* edition;
    const char* level;
};

class TableScreenshotTest : public CardTableFixture, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(TableScreenshotTest, ALevelLaysOutDealsAndDraws) {
    StartEdition(GetParam().edition);
    StartFile(GetParam().level);
    gcAddDeck& deck = board->GetAddDeck();
    // A take, so that the slots show cards.
    if (deck.GetStock().GetCount() > 0 && deck.GetFirstSlotTop() == nullptr) deck.TakeFromAddDeck();
    Settle();
    ASSERT_NE(deck.GetFirstSlotTop(), nullptr);

    // Every card of the level lies inside the table, clear of the HUD and
    // the add deck.
    for (gcCard* card : board->GetLevelCards()) {
        const KSM::KS_VECTOR2 p = card->GetTransform().GetPosition();
        EXPECT_EQ(p, card->GetHomeTransform().GetPosition());
        EXPECT_GE(p.x - 40.0f, 0.0f);
        EXPECT_LE(p.x + 40.0f, 1024.0f);
        EXPECT_GE(p.y - 56.0f, 70.0f);
        EXPECT_LE(p.y + 56.0f, 768.0f - 130.0f);
    }
    // So do the piles.
    for (gcCardPile* pile : deck.GetDrawList()) {
        if (pile == &deck.GetDiscard()) continue;
        const KSM::KS_VECTOR2 p = pile->Get("position").GetVec2();
        EXPECT_GE(p.x - 40.0f, 0.0f);
        EXPECT_LE(p.x + 40.0f, 1024.0f);
        EXPECT_LE(p.y + 56.0f, 768.0f);
        EXPECT_GE(p.y - 56.0f, 768.0f - 130.0f);
    }

    const std::string name = std::string("card_table_") + GetParam().edition;
    Screenshot(name);
    KSM::KS_IMAGE shot;
    ASSERT_TRUE(KSM::DecodeImageFile(std::string(std::getenv("KSM_BINARY_DIR")) + "/test_shots/" + name + ".png", shot));
    EXPECT_EQ(shot.width, 1024);
    EXPECT_EQ(shot.height, 768);
    // A face-up card's body is light where the felt is dark (its left margin).
    gcCard* top = deck.GetFirstSlotTop();
    const KSM::KS_VECTOR2 at = top->GetTransform().GetPosition();
    const uint32_t pixel = shot.pixels[size_t(at.y + 10.0f) * size_t(shot.width) + size_t(at.x - 30.0f)];
    EXPECT_GT((pixel >> 16) & 0xFF, 180u) << std::hex << pixel;
    EXPECT_GT((pixel >> 8) & 0xFF, 180u) << std::hex << pixel;

    // The empty stock shows what the next press does: a new try, or none left.
    while (!deck.TakeFromAddDeck().empty()) Settle();
    Settle();
    Screenshot(name + "_empty");
}

INSTANTIATE_TEST_SUITE_P(Editions, TableScreenshotTest,
                         ::testing::Values(ShotCase{"pair", "Pack01 level_01.xml"}, ShotCase{"chain", "Pack02 level_02.xml"},
                                           ShotCase{"bowling", "Pack03 level_04.xml"}),
                         [](const ::testing::TestParamInfo<ShotCase>& info) { return std::string(info.param.edition); });

}  // namespace
