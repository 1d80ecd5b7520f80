// Assets on their own: lazy texture decoding, decoding into a texture, sprites, audio clip
// headers, material properties, and what destroying an engine-held asset does.

#include <gtest/gtest.h>

#include "AssetTestFiles.h"
#include "EngineFixture.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/Material.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/Texture2D.h"

namespace {

using engine::Texture2D;

// Adds nothing to the shared fixture. It gives these tests their own suite name and, through the
// base, the log() in which LoadImage's message is looked up.
class AssetTest : public testing_support::EngineTest {};

TEST_F(AssetTest, EncodedTexturesKnowTheirSizeAndDecodeOnFirstUse) {
    auto texture = Texture2D::FromEncoded("pic", asset_files::Png(5, 3), "pic.png");
    EXPECT_EQ(texture->width(), 5);
    EXPECT_EQ(texture->height(), 3);
    // The size has to come from the encoded data without a decode. This check must stay ahead of
    // GetPixel32, which triggers the decoding.
    EXPECT_FALSE(texture->isDecoded());
    // Image rows come top first; the texture's row 0 is the bottom one (image y = 2).
    EXPECT_EQ(texture->GetPixel32(4, 0), (engine::Color32{4, 2, 7, 255}));
    EXPECT_TRUE(texture->isDecoded());
    // Four bytes a pixel with no padding between rows: 5 * 3 * 4 = 60 bytes.
    EXPECT_EQ(texture->GetRawTextureData().size(), 5u * 3u * 4u);

    auto jpeg = Texture2D::FromEncoded("photo", asset_files::Jpeg(6, 2), "photo.jpg");
    EXPECT_EQ(jpeg->width(), 6);
    // JPEG has no alpha channel, so the decoder has to fill in full opacity.
    EXPECT_EQ(jpeg->GetPixel32(0, 0).a, 255);

    try {
        // Bad data is refused here, not put off until the first pixel is read. The third argument
        // becomes the start of the error message.
        Texture2D::FromEncoded("bad", "not an image", "bundle: entry 'bad.png'");
        ADD_FAILURE();
    } catch (const engine::FormatException& e) {
        EXPECT_NE(std::string(e.what()).find("bundle: entry 'bad.png': not a PNG or JPEG image"),
                  std::string::npos);
    }
}

TEST_F(AssetTest, LoadImageDecodesIntoATextureOrFailsLeavingItAsItWas) {
    Texture2D* texture = Texture2D::Create(2, 2);
    texture->SetName("download");
    EXPECT_TRUE(texture->LoadImage(asset_files::Png(4, 6)));
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 6);

    // 8x8 differs from the current 4x6, so a failed load that had already resized the texture
    // would show up below.
    const std::string png = asset_files::Png(8, 8);
    EXPECT_FALSE(texture->LoadImage("<html>error page</html>"));
    // Half a PNG still starts with a valid signature, so recognising the format is not enough: the
    // pixels must decode before the texture is changed.
    EXPECT_FALSE(texture->LoadImage(png.substr(0, png.size() / 2))) << "a truncated image";
    EXPECT_FALSE(texture->LoadImage(""));
    EXPECT_EQ(texture->width(), 4);
    EXPECT_EQ(texture->height(), 6);
    EXPECT_TRUE(
        log().ContainsPart("Texture2D.LoadImage: 'download': the data is not a PNG or JPEG image"));
}

TEST_F(AssetTest, DestroyingAnEngineHeldAssetNullsItsRefs) {
    engine::Ref<Texture2D> texture = Texture2D::Create(4, 4);
    engine::Ref<engine::Sprite> sprite =
        engine::Sprite::Create(texture.get(), {1, 1, 2, 3}, {0, 1});
    // The pivot goes in as a fraction of the rect and comes out scaled by its 2x3 size: (0 * 2, 1
    // * 3) = (0, 3).
    EXPECT_EQ(sprite->pivot(), engine::Vector2(0, 3)) << "pivots are reported in pixels";
    // This rect would reach 2 + 4 = 6 on both axes of a 4x4 texture.
    EXPECT_THROW(engine::Sprite::Create(texture.get(), {2, 2, 4, 4}, {0, 0}),
                 engine::ArgumentException);
    // The sprite refers to the texture without keeping it alive: the sprite survives and its
    // reference turns null.
    engine::Object::DestroyImmediate(texture.get());
    EXPECT_FALSE(texture);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture(), nullptr);
}

TEST_F(AssetTest, AudioClipsReadWavAndOggHeaders) {
    auto wav =
        engine::AudioClip::FromFile("click", asset_files::Wav(2, 22050, 16, 11025), "click.wav");
    EXPECT_EQ(wav->channels(), 2);
    EXPECT_EQ(wav->frequency(), 22050);
    EXPECT_EQ(wav->samples(), 11025);
    // 11025 samples at 22050 a second last half a second. The count is per channel, so stereo does
    // not halve the length.
    EXPECT_FLOAT_EQ(wav->length(), 0.5f);

    auto ogg = engine::AudioClip::FromFile("music", asset_files::Ogg(1, 44100, 88200), "music.ogg");
    EXPECT_EQ(ogg->channels(), 1);
    EXPECT_EQ(ogg->frequency(), 44100);
    EXPECT_FLOAT_EQ(ogg->length(), 2.0f);

    // A WAV needs at least 36 bytes for its RIFF header and format chunk, so 30 bytes cannot hold
    // a complete description.
    const std::string truncated = asset_files::Wav(1, 8000, 8, 100).substr(0, 30);
    for (const std::string& bad : {std::string("RIFF....WAVE"), truncated,
                                   std::string("OggS garbage"), std::string("ID3 mp3")}) {
        EXPECT_THROW(engine::AudioClip::FromFile("x", bad, "x"), engine::FormatException) << bad;
    }
}

TEST_F(AssetTest, MaterialsHoldNamedProperties) {
    engine::Shader* ripple = engine::Shader::FindOrCreate("Custom/Ripple");
    EXPECT_EQ(engine::Shader::Find("Custom/Ripple"), ripple);
    // Find only looks up and creates nothing for an unknown name.
    EXPECT_EQ(engine::Shader::Find("Missing"), nullptr);
    engine::Material material(ripple, "water");
    material.SetFloat("_Speed", 2.5f);
    material.SetColor(engine::Color{1, 0, 0, 1});
    Texture2D* texture = Texture2D::Create(1, 1);
    material.SetTexture("_MainTex", texture);
    EXPECT_FLOAT_EQ(material.GetFloat("_Speed"), 2.5f);
    EXPECT_EQ(material.color(), (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(material.mainTexture(), texture);
    EXPECT_FALSE(material.HasProperty("_Other"));
    // SetColor stored a colour under this name, so the float lookup finds the property but not a
    // number.
    EXPECT_EQ(material.GetFloat("_Color"), 0) << "a property of another kind reads as zero";
    engine::Material copy(material);
    EXPECT_EQ(copy.shader(), ripple);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Speed"), 2.5f);
}

}  // namespace
