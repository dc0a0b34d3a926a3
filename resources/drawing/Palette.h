// The colours of our dark theme, shared by every image so that the plug-in and MivoHost look like
// one product.
#pragma once

namespace mivoresources {

// Straight (not premultiplied) channels from 0 to 1.
struct Colour {
    double red;
    double green;
    double blue;
    double alpha = 1.0;

    constexpr Colour withAlpha(double newAlpha) const noexcept { return {red, green, blue, newAlpha}; }
};

// From 0-255 channels, as the views write their colours.
constexpr Colour rgb(int red, int green, int blue, double alpha = 1.0)
{
    return {red / 255.0, green / 255.0, blue / 255.0, alpha};
}

namespace palette {

// The text colour of every button, menu and label drawn over our images.
inline constexpr Colour kText = rgb(214, 214, 214);
// Quieter text on our own pictures (strips), so that it does not compete with the views' texts.
inline constexpr Colour kQuietText = rgb(150, 150, 154);
// The accent: the colour of the sliders' value bar, here fully opaque.
inline constexpr Colour kAccent = rgb(30, 255, 176);
// A deep shade of the accent, for filled accent areas that carry light text.
inline constexpr Colour kAccentDeepTop = rgb(18, 82, 62);
inline constexpr Colour kAccentDeepBottom = rgb(12, 60, 45);

// Surfaces from the deepest to the highest.
inline constexpr Colour kRecess = rgb(16, 16, 18);
inline constexpr Colour kWindow = rgb(26, 26, 28);
inline constexpr Colour kPanel = rgb(36, 36, 39);
inline constexpr Colour kHeaderTop = rgb(40, 40, 44);
inline constexpr Colour kHeaderBottom = rgb(31, 31, 34);
inline constexpr Colour kFaceTop = rgb(64, 64, 69);
inline constexpr Colour kFaceBottom = rgb(48, 48, 52);
inline constexpr Colour kPressedTop = rgb(24, 24, 27);
inline constexpr Colour kPressedBottom = rgb(32, 32, 35);

// Edges: a dark outline around raised faces and a light one around recessed fields.
inline constexpr Colour kEdge = rgb(10, 10, 12);
inline constexpr Colour kFaceBorder = rgb(88, 88, 95);
inline constexpr Colour kRecessBorder = rgb(62, 62, 68);
inline constexpr Colour kSeparator = rgb(52, 52, 57);
inline constexpr Colour kHighlight = rgb(255, 255, 255, 0.07);
inline constexpr Colour kShadow = rgb(0, 0, 0, 0.45);

// The abort action: a muted red that still carries light text.
inline constexpr Colour kDangerTop = rgb(112, 36, 36);
inline constexpr Colour kDangerBottom = rgb(86, 27, 27);
inline constexpr Colour kDangerBorder = rgb(156, 62, 60);
inline constexpr Colour kDangerPressedTop = rgb(52, 16, 16);
inline constexpr Colour kDangerPressedBottom = rgb(66, 20, 20);
inline constexpr Colour kDangerBright = rgb(240, 92, 80);

// Pass-status lamps.
inline constexpr Colour kLampDone = kAccent;
inline constexpr Colour kLampWarning = rgb(255, 196, 30);
inline constexpr Colour kLampInvalid = rgb(236, 44, 44);
inline constexpr Colour kLampOff = rgb(62, 64, 68);

} // namespace palette

} // namespace mivoresources
