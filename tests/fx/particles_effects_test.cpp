// Particle effects read from XML (text and sprite kinds), the type table and
// the registry: names, types, start and stop, the balance of repository
// references, and the effect list in the repository.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/app/core/globals.h"
#include "engine/files/file_system.h"
#include "engine/fx/particles.h"
#include "engine/fx/particles_registry.h"
#include "render/sprite_fixture.h"

using namespace KSM;
using sprite_test::Name;

namespace {

// A 64 x 32 page with "A" and the Cyrillic capital Zhe.
const char* kFontXml =
    "<font><info face='fx'/><common lineHeight='16' base='12' scaleW='64' scaleH='32'/>"
    "<pages><page id='0' file='particles_font.png'/></pages><chars>"
    "<char id='65' x='0' y='0' width='8' height='16' xoffset='0' yoffset='0' xadvance='8'/>"
    "<char id='1046' x='16' y='16' width='16' height='16' xoffset='0' yoffset='0' xadvance='16'/>"
    "</chars></font>";

// Particles that live 5 s, 12 x 6 pixels, many per second.
const char* kEmitter =
    "<emitter><emission><per_second value='100'/></emission>"
    "<particle><life_time min='5' max='5'/><size start_x='12' start_y='6' end_x='12' end_y='6'/>"
    "</particle></emitter>";

// The system argument replaces the default attributes as a whole, so a test that passes its own
// must repeat count_max and loop if it needs them. Only the description's name can be varied; the
// image stays particles_font.png.
std::string FontEffect(const std::string& name, const std::string& fontXml = "particles_font.xml",
                       const std::string& system = "count_max='4' loop='1'") {
    return "<effect name='" + name + "'><system type='font' " + system + "/>" + kEmitter + "<font xml='" +
           Name(fontXml) + "' image='" + Name("particles_font.png") + "'/></effect>";
}

std::string SpriteEffect(const std::string& name, const std::string& texture = "",
                         const std::string& image = "particles_spark.png") {
    return "<effect name='" + name + "'><system type='sprite' count_max='4' loop='1'/>" + kEmitter +
           "<texture image='" + Name(image) + "' " + texture + "/></effect>";
}

std::string List(const std::string& effects) { return "<effects>" + effects + "</effects>"; }

// Effects and registries are local to a test body, so they are destroyed before the documents
// member, and the pugixml nodes handed to them stay valid throughout.
class ParticleEffects : public sprite_test::RenderFixture {
protected:
    void SetUp() override {
        // SetUp runs before every test of this fixture, so the registration is repeated and must
        // tolerate that. Only the sprite type is registered here; the tests create the font type
        // without a call of their own.
        RegisterSpriteParticleType();
        RenderFixture::SetUp();
    }

    void WriteFiles() override {
        sprite_test::WriteText("particles_font.xml", kFontXml);
        // The page must be 64 x 32, as scaleW and scaleH in the description say: the texture
        // coordinates checked for the Zhe glyph are pixel positions divided by these sizes.
        sprite_test::WritePng("particles_font.png", 64, 32, 0xFFFFFFFFu);
        sprite_test::WritePng("particles_spark.png", 32, 32, 0xFFFF8000u);
    }

    // The first element of the text, kept alive by the fixture.
    pugi::xml_node Element(const std::string& xml) {
        // Each document sits behind its own pointer, so growing the vector moves pointers and not
        // documents. A pugixml node is only a handle into its document and would dangle if the
        // document were freed.
        documents.emplace_back(std::make_unique<pugi::xml_document>());
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(documents.back()->load_string(xml.c_str())) << xml;
        return documents.back()->document_element();
    }

    // An effect made by the type of its system from an element it accepts.
    std::unique_ptr<KCParticles> Read(const std::string& xml) {
        const pugi::xml_node node = Element(xml);
        // pugixml returns an empty string for a missing child or attribute, and CreateByType
        // answers that with null, so an element without a system ends in the failed expectation
        // below.
        std::unique_ptr<KCParticles> effect(
            KCParticlesRegistry::CreateByType(node.child("system").attribute("type").value()));
        EXPECT_NE(effect, nullptr) << xml;
        if (effect) {
            EXPECT_TRUE(effect->LoadXml(node)) << xml;
        }
        // A refused element is recorded as a failure but its effect is still returned. An unknown
        // type gives null, so callers must pass elements of a known type.
        return effect;
    }

    // Runs an effect for one frame so that it emits, and draws it.
    std::vector<sprite_test::KS_RECORDED_DRAW> EmitAndDraw(KCParticles& effect) {
        // Drops what was recorded earlier, so the result holds only the draws of this effect.
        TakeDraws();
        // The result is ignored because the effect may be running already, in which case Start
        // returns 0.
        effect.Start();
        // At 100 particles per second one is due every 0.01 s, so 0.02 s is long enough for an
        // emission. It still yields a single particle, because the clock emits at most one per
        // frame.
        gFrameTime = 0.02f;
        effect.Update();
        EXPECT_EQ(effect.Draw(), 1);
        return TakeDraws();
    }

    // The file must be known to the repository, since the pointer from Item is used unchecked.
    int32_t Refs(const std::string& file) { return Item(file)->refCount; }
    KS_TEXTURE* Texture(const std::string& file) { return static_cast<KS_TEXTURE*>(Item(file)->data); }
    KCDeviceTexture* DeviceTexture(const std::string& file) { return Texture(file) ? Texture(file)->texture : nullptr; }

    std::vector<std::unique_ptr<pugi::xml_document>> documents;
};

}  // namespace

// ---------------------------------------------------------------------------
// Effects

TEST_F(ParticleEffects, TypeNamesAreComparedExactly) {
    std::unique_ptr<KCParticles> font(KCParticlesRegistry::CreateByType("font"));
    std::unique_ptr<KCParticles> sprite(KCParticlesRegistry::CreateByType("sprite"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(font->GetTypeName(), "font");
    EXPECT_EQ(sprite->GetTypeName(), "sprite");
    EXPECT_EQ(KCParticlesRegistry::CreateByType("Font"), nullptr);
    EXPECT_EQ(KCParticlesRegistry::CreateByType(""), nullptr);
}

TEST_F(ParticleEffects, TheSystemElementSetsTheSystem) {
    // The system's name differs from the effect's name to show which of the two GetName returns.
    // Here loop is given as true and in the default as 1; pugixml reads both as a set flag.
    auto effect = Read(FontEffect("e", "particles_font.xml",
                                  "name='sys' loop='true' position='10 20' emission_time='1.5' emission_delay='0.25' "
                                  "count_max='7' frame_count='4' row='2' col='3' frame_per_second='12'"));
    const KC_APARTICLE_SYSTEM& s = *effect->GetSystem();
    EXPECT_EQ(s.GetName(), "sys");
    EXPECT_TRUE(s.GetLoop());
    EXPECT_EQ(s.GetPosition(), KS_VECTOR2(10.0f, 20.0f));
    EXPECT_EQ(effect->GetPosition(), KS_VECTOR2(10.0f, 20.0f));
    EXPECT_EQ(s.GetDuration(), 1.5f);
    EXPECT_EQ(s.GetDelay(), 0.25f);
    EXPECT_EQ(s.GetCountMax(), 7);
    EXPECT_EQ(s.GetFrameCount(), 4);
    EXPECT_EQ(s.GetRows(), 2);
    EXPECT_EQ(s.GetColumns(), 3);
    EXPECT_EQ(s.GetFrameRate(), 12);
    EXPECT_EQ(s.GetSettings().perSecond, 100.0f) << "the emitter element was read";

    // An empty argument leaves only the type attribute. The effect is still accepted, but with a
    // maximum of 0 it has no slot for a particle and would not emit.
    auto bare = Read(FontEffect("e", "particles_font.xml", ""));
    const KC_APARTICLE_SYSTEM& b = *bare->GetSystem();
    EXPECT_FALSE(b.GetLoop());
    EXPECT_EQ(b.GetCountMax(), 0) << "absent numbers read as 0";
    EXPECT_EQ(b.GetRows(), 0);
    EXPECT_EQ(b.GetColumns(), 0);
    EXPECT_EQ(b.GetFrameCount(), 0);

    EXPECT_EQ(effect->SetPosition(3.0f, 4.0f), 1);
    EXPECT_EQ(effect->GetPosition(), KS_VECTOR2(3.0f, 4.0f));
}

TEST_F(ParticleEffects, RefusedEffectElements) {
    const std::string font = "<font xml='" + Name("particles_font.xml") + "'/>";
    // The type is a column of its own because one case has no system element to read it from. The
    // refused cases leave out a required part or name a description the repository does not have,
    // while an unknown impact type alone does not refuse the effect.
    struct Case {
        const char* what;
        const char* type;
        std::string xml;
        bool accepted;
    } cases[] = {
        {"font effect", "font", FontEffect("e"), true},
        {"sprite effect", "sprite", SpriteEffect("e"), true},
        {"no system", "font", "<effect><emitter/>" + font + "</effect>", false},
        {"no emitter", "font", "<effect><system type='font'/>" + font + "</effect>", false},
        {"no font element", "font", "<effect><system type='font'/><emitter/></effect>", false},
        {"font description not in the repository", "font", FontEffect("e", "nowhere.xml"), false},
        {"no texture element", "sprite", "<effect><system type='sprite'/><emitter/></effect>", false},
        {"an impact of unknown type", "sprite", "<effect><system/><emitter/><impact type='7'/><texture/></effect>",
         true},
    };
    for (const Case& c : cases) {
        // Created directly and not through Read, which would report each refusal as a failure.
        std::unique_ptr<KCParticles> effect(KCParticlesRegistry::CreateByType(c.type));
        EXPECT_EQ(effect->LoadXml(Element(c.xml)), c.accepted) << c.what;
    }
    std::unique_ptr<KCParticles> effect(KCParticlesRegistry::CreateByType("font"));
    EXPECT_FALSE(effect->LoadXml(pugi::xml_node()));
}

// Reading the element parses the font description at once but only notes the name of its page. The
// texture is taken later by LoadResources, so an effect can be read without loading images.
TEST_F(ParticleEffects, AFontEffectLoadsItsFontAndGivesTheDescriptionBack) {
    auto effect = Read(FontEffect("e"));
    auto& font = static_cast<KCParticlesFont&>(*effect);
    EXPECT_TRUE(font.GetFont().IsLoaded());
    EXPECT_EQ(font.GetFont().GetTexture(), render->GetDefaultTexture()) << "no texture before loading";
    EXPECT_EQ(font.GetImage(), Name("particles_font.png"));
    // Zero means that the reference taken for the description was returned, so the font has to
    // work without holding it.
    EXPECT_EQ(Refs("particles_font.xml"), 0);
    EXPECT_FALSE(Item("particles_font.png")->loaded);
}

TEST_F(ParticleEffects, TheImpactGoesToTheSystem) {
    auto effect = Read(
        "<effect><system type='sprite'/><emitter/><impact type='1' attraction='5'/><texture/></effect>");
    ASSERT_NE(effect->GetImpact(), nullptr);
    EXPECT_EQ(effect->GetSystem()->GetImpact(), effect->GetImpact());
    // The downcast is right only because type 1 makes a magnet; OnlyTypeOneMakesAMagnet checks
    // that rule.
    EXPECT_EQ(static_cast<KC_APARTICLE_IMPACT_MAGNET*>(effect->GetImpact())->attraction, 5.0f);

    auto none = Read("<effect><system type='sprite'/><emitter/><texture/></effect>");
    EXPECT_EQ(none->GetImpact(), nullptr);
    EXPECT_EQ(none->GetSystem()->GetImpact(), nullptr);
}

TEST_F(ParticleEffects, ASpriteTextureElementShapesTheQuad) {
    // The flag accepts 1 and true, and an absent attribute counts as off. The last case adds a
    // lone texX1, which does not disturb the flag.
    struct Case {
        const char* attributes;
        bool additive;
    } cases[] = {{"", false}, {"multyply='1'", true}, {"multyply='0'", false}, {"texX1='0.25' multyply='true'", true}};
    for (const Case& c : cases) {
        auto effect = Read(SpriteEffect("e", c.attributes));
        KS_QUAD& quad = static_cast<KCParticlesSprite&>(*effect).GetQuad();
        EXPECT_EQ(quad.state.IsAdditive(), c.additive) << c.attributes;
        EXPECT_EQ(quad.state.GetFilter(), 3u);
        EXPECT_EQ(quad.GetTexture(), render->GetDefaultTexture());
        ASSERT_NE(quad.GetTransform(), nullptr);
        // Compared with half of the quad's own size, so the check holds for any size. For 12 x 6
        // the pivot is (6, 3).
        EXPECT_FLOAT_EQ(quad.GetTransform()->pivot.x, quad.GetWidth() / 2) << "centred";
        EXPECT_FLOAT_EQ(quad.GetTransform()->pivot.y, quad.GetHeight() / 2);
    }
    // Only the left half of the image is selected, yet the quad keeps its 12 x 6: the frame
    // changes texture coordinates and not the size.
    auto framed = Read(SpriteEffect("e", "texX1='0' texY1='0' texX2='0.5' texY2='1'"));
    KS_QUAD& quad = static_cast<KCParticlesSprite&>(*framed).GetQuad();
    EXPECT_EQ(quad.GetWidth(), 12.0f) << "the emitter's start size";
    EXPECT_EQ(quad.GetHeight(), 6.0f);
}

TEST_F(ParticleEffects, ATextureFrameShowsThatPartOnEveryParticle) {
    struct Case {
        const char* attributes;
        float u2, v2;
    } cases[] = {{"texX1='0' texY1='0' texX2='0.5' texY2='1'", 0.5f, 1.0f}, {"", 1.0f, 1.0f}};
    for (const Case& c : cases) {
        auto effect = Read(SpriteEffect("e", c.attributes));
        // Needed for the draw to carry the spark's device texture; until then the quad uses the
        // renderer's default.
        ASSERT_TRUE(effect->LoadResources());
        gFrameTime = 0.02f;
        effect->Start();
        effect->Update();  // one particle each frame
        // The effect is already running, so this adds a second particle. Two particles with four
        // vertices each and one texture make a single draw of 8 vertices.
        const auto draws = EmitAndDraw(*effect);
        ASSERT_EQ(draws.size(), 1u);
        ASSERT_EQ(draws[0].vertices.size(), 8u);
        EXPECT_EQ(draws[0].texture, DeviceTexture("particles_spark.png"));
        for (size_t k = 0; k < 8; k += 4) {
            // Vertex 0 is the corner with the smallest coordinates and vertex 2 the one opposite.
            // With texX2='0.5' u therefore runs from 0 to 0.5 on both particles.
            const KS_VERTEX* v = &draws[0].vertices[k];
            EXPECT_FLOAT_EQ(v[0].u, 0.0f) << c.attributes;
            EXPECT_FLOAT_EQ(v[0].v, 0.0f) << c.attributes;
            EXPECT_FLOAT_EQ(v[2].u, c.u2) << c.attributes;
            EXPECT_FLOAT_EQ(v[2].v, c.v2) << c.attributes;
            EXPECT_FLOAT_EQ(v[2].x - v[0].x, 12.0f) << "the particle's own size";
        }
        effect->UnloadResources();
    }
}

TEST_F(ParticleEffects, TextGivenInUtf8ShowsItsGlyph) {
    auto effect = Read(FontEffect("e"));
    auto& font = static_cast<KCParticlesFont&>(*effect);
    // The letter takes two bytes in UTF-8 and must become one wide character. 0x0416 is 1046, the
    // id of the second glyph in kFontXml.
    font.SetText(u8"\u0416");
    EXPECT_EQ(static_cast<KC_APARTICLE_SYSTEM_FONT*>(font.GetSystem())->GetText(), L"\u0416");
    ASSERT_TRUE(font.LoadResources());
    const auto draws = EmitAndDraw(font);
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].vertices.size(), 4u);
    // The glyph lies at (16, 16) and is 16 x 16 large, so u goes from 16/64 to 32/64 and v from
    // 16/32 to 32/32.
    EXPECT_FLOAT_EQ(draws[0].vertices[0].u, 16.0f / 64);
    EXPECT_FLOAT_EQ(draws[0].vertices[0].v, 16.0f / 32);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].u, 32.0f / 64);
    EXPECT_FLOAT_EQ(draws[0].vertices[2].v, 1.0f);
}

TEST_F(ParticleEffects, AParentTransformCarriesTheParticles) {
    // Declared before the loop because the effects keep the address of this transform and must not
    // outlive it.
    KS_TRANSFORM parent;
    parent.SetPosition(100.0f, 50.0f, 0.0f);
    for (const std::string& xml : {FontEffect("e"), SpriteEffect("e")}) {
        auto effect = Read(xml);
        // A text effect needs a text to produce vertices; the cast yields null for the sprite
        // effect.
        if (auto* f = dynamic_cast<KCParticlesFont*>(effect.get())) f->SetText("A");
        effect->SetParentTransform(&parent);
        EXPECT_EQ(effect->GetTransform()->parent, &parent) << effect->GetTypeName();
        effect->SetPosition(10.0f, 20.0f);
        const auto draws = EmitAndDraw(*effect);
        ASSERT_EQ(draws.size(), 1u) << effect->GetTypeName();
        ASSERT_FALSE(draws[0].vertices.empty());
        // The extent of the vertices gives the centre whatever the shape's width. The sprite is 12
        // wide and spans 104 to 116, the letter is 8 wide and spans 106 to 114; both centre on 100
        // + 10.
        float minX = 1e9f, maxX = -1e9f;
        for (const KS_VERTEX& v : draws[0].vertices) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
        EXPECT_FLOAT_EQ((minX + maxX) / 2, 110.0f) << effect->GetTypeName() << " is centred on parent + position";
    }
}

// ---------------------------------------------------------------------------
// Registry

TEST_F(ParticleEffects, TheRegistryKeepsTheFirstOfANameAndSkipsWhatItCannotMake) {
    // Seven effects and a comment, of which two are kept. The others fail for different reasons: a
    // taken name, a missing description, a type with the wrong case, an unknown type and no
    // emitter.
    const std::string list = List(FontEffect("pair_font") + SpriteEffect("pair_sprite") +
                                  "<!-- a comment -->" + SpriteEffect("pair_font") +  // taken name
                                  FontEffect("missing_font", "nowhere.xml") +
                                  "<effect name='capital'><system type='Font'/><emitter/><font xml='" +
                                  Name("particles_font.xml") + "'/></effect>" +
                                  "<effect name='smoke'><system type='smoke'/><emitter/></effect>" +
                                  "<effect name='no_emitter'><system type='sprite'/><texture/></effect>");
    KCParticlesRegistry registry;
    EXPECT_FALSE(registry.Load(pugi::xml_node()));
    // Load reports success although entries are skipped, so one bad effect does not cost the rest
    // of the list.
    ASSERT_TRUE(registry.Load(Element(list)));
    EXPECT_EQ(registry.GetCount(), 2u);
    ASSERT_TRUE(registry.Has("pair_font"));
    EXPECT_EQ(registry.Get("pair_font")->GetTypeName(), "font") << "the first one stays";
    EXPECT_TRUE(registry.Has("pair_sprite"));
    for (const char* name : {"missing_font", "capital", "smoke", "no_emitter"}) {
        EXPECT_FALSE(registry.Has(name)) << name;
        EXPECT_EQ(registry.Get(name), nullptr) << name;
    }
    EXPECT_EQ(Refs("particles_font.xml"), 0) << "every description read is given back";
    EXPECT_FALSE(Item("particles_spark.png")->loaded) << "no texture is loaded by reading the list";
}

TEST_F(ParticleEffects, TheRegistryStartsAndStopsByName) {
    KCParticlesRegistry registry;
    registry.Load(Element(List(SpriteEffect("burst"))));
    // Start and Stop return 1 only when the state changes, and 0 for a repeated call or an unknown
    // name.
    EXPECT_EQ(registry.Start("burst"), 1);
    EXPECT_EQ(registry.Start("burst"), 0) << "already running";
    EXPECT_EQ(registry.Get("burst")->GetSystem()->GetState(), KC_APARTICLE_SYSTEM::STATE_RUNNING);
    EXPECT_EQ(registry.Stop("burst"), 1);
    EXPECT_EQ(registry.Stop("burst"), 0);
    EXPECT_EQ(registry.Start("nothing"), 0);
    EXPECT_EQ(registry.Stop("nothing"), 0);
}

TEST_F(ParticleEffects, RepositoryReferencesStayBalanced) {
    KCParticlesRegistry registry;
    // The third effect names an image that the repository does not have. Unlike a missing font
    // description this does not refuse the effect, so three are kept.
    registry.Load(Element(List(FontEffect("text") + SpriteEffect("spark") +
                               SpriteEffect("lost", "", "no_such.png"))));
    ASSERT_EQ(registry.GetCount(), 3u);
    // The registry keeps ownership and these pointers are only borrowed. The casts rely on the
    // types written in the list above.
    auto* text = static_cast<KCParticlesFont*>(registry.Get("text"));
    auto* spark = static_cast<KCParticlesSprite*>(registry.Get("spark"));
    auto* lost = static_cast<KCParticlesSprite*>(registry.Get("lost"));

    EXPECT_TRUE(registry.LoadAll());
    EXPECT_EQ(Refs("particles_font.png"), 1);
    EXPECT_EQ(Refs("particles_spark.png"), 1);
    EXPECT_EQ(text->GetFont().GetTexture(), Texture("particles_font.png"));
    EXPECT_EQ(spark->GetQuad().GetTexture(), Texture("particles_spark.png"));
    EXPECT_EQ(lost->GetQuad().GetTexture(), render->GetDefaultTexture()) << "a missing file draws with the default";

    // A second load takes nothing more.
    EXPECT_FALSE(text->LoadResources());
    // The two kinds answer a repeated load differently, false for the font and true for the
    // sprite, but the counts below show that neither takes a second reference.
    EXPECT_TRUE(spark->LoadResources());
    EXPECT_TRUE(registry.LoadAll());
    EXPECT_EQ(Refs("particles_font.png"), 1);
    EXPECT_EQ(Refs("particles_spark.png"), 1);

    registry.UnloadAll();
    EXPECT_EQ(Refs("particles_font.png"), 0);
    EXPECT_EQ(Refs("particles_spark.png"), 0);
    // Once its reference is gone an effect must not keep the texture pointer, because the
    // repository may free the texture.
    EXPECT_EQ(text->GetFont().GetTexture(), render->GetDefaultTexture());
    EXPECT_EQ(spark->GetQuad().GetTexture(), render->GetDefaultTexture());
    EXPECT_TRUE(spark->UnloadResources()) << "nothing held";
    // The collection can release the texture only because its count is zero; a leaked reference
    // would show as an item that is still loaded.
    repository->CollectGarbage();
    EXPECT_FALSE(Item("particles_spark.png")->loaded);

    registry.LoadAll();
    EXPECT_EQ(Refs("particles_font.png"), 1);
    EXPECT_EQ(Refs("particles_spark.png"), 1);
    EXPECT_EQ(spark->GetQuad().GetTexture(), Texture("particles_spark.png")) << "taken again";
    registry.UnloadAll();
    EXPECT_EQ(Refs("particles_spark.png"), 0);
}

TEST_F(ParticleEffects, TheRegistryUpdatesAndDrawsInNameOrder) {
    KCParticlesRegistry registry;
    // Written in the order b, a, so that the draws below come out as a, b only if the registry
    // goes by name.
    registry.Load(Element(List(SpriteEffect("b_spark") + FontEffect("a_text"))));
    static_cast<KCParticlesFont*>(registry.Get("a_text"))->SetText("A");
    registry.LoadAll();
    registry.Start("a_text");
    registry.Start("b_spark");
    TakeDraws();
    gFrameTime = 0.02f;
    registry.UpdateAll();
    EXPECT_EQ(registry.Get("a_text")->GetSystem()->GetLiveCount(), 1);
    EXPECT_EQ(registry.Get("b_spark")->GetSystem()->GetLiveCount(), 1);
    registry.DrawAll();
    const auto draws = TakeDraws();
    // Different textures cannot share a batch, so the order of the draws shows the order of the
    // effects.
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, DeviceTexture("particles_font.png"));
    EXPECT_EQ(draws[1].texture, DeviceTexture("particles_spark.png"));
    registry.UnloadAll();
}

TEST_F(ParticleEffects, TheListIsReadFromTheRepositoryWhenItIsThere) {
    KCParticlesRegistry registry;
    // An absent list is an ordinary result that leaves the registry empty, unlike a malformed one,
    // which ends the program. The item name joins folder and file with a blank.
    EXPECT_FALSE(registry.LoadFromRepository("data/share/fx fx.xml"));
    EXPECT_EQ(registry.GetCount(), 0u);

    const std::string folder = KCFileSystem::Instance().GetResourcePath() + "data/share/fx/";
    std::filesystem::create_directories(folder);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the repository reads it.
    std::ofstream(folder + "fx.xml") << List(SpriteEffect("pair_sprite"));
    ASSERT_EQ(repository->Load("data/share/fx", ""), 1);
    EXPECT_TRUE(registry.LoadFromRepository());
    EXPECT_TRUE(registry.Has("pair_sprite"));
    EXPECT_EQ(repository->Find(KCParticlesRegistry::kListName)->refCount, 0) << "the list is given back";
}

TEST_F(ParticleEffects, ABrokenListEndsTheProgram) {
    // This style runs the test again from its start in a new process, so the steps before
    // EXPECT_EXIT must be repeatable. Creating an existing folder and overwriting the file both
    // are.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A folder of its own keeps the malformed list away from the test that reads data/share/fx.
    const std::string folder = KCFileSystem::Instance().GetResourcePath() + "data/share/fx_broken/";
    std::filesystem::create_directories(folder);
    // The inner element is not closed, so the document does not parse. The repository still
    // accepts the item, and the error comes up only when the registry reads it.
    std::ofstream(folder + "fx.xml") << "<effects><effect name='x'></effects>";
    ASSERT_EQ(repository->Load("data/share/fx_broken", ""), 1);
    EXPECT_EXIT(
        {
            KCParticlesRegistry registry;
            registry.LoadFromRepository("data/share/fx_broken fx.xml");
        },
        ::testing::ExitedWithCode(255), "");
}
