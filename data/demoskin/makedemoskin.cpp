// makedemoskin: draws "Ironbark", the demo Winamp skin that ships with Trelvane,
// so the converter and Orlenda always have a complete skin folder to work on
// without borrowing anyone's artwork.
//
// Usage: makedemoskin OUTDIR
//
// Every picture is drawn from rectangles and gradients only. The program runs
// at build time without a QGuiApplication, so there are no fonts: the few
// letters come from the tiny pixel fonts below. Nothing is random, so every
// build writes the same bytes.

#include "common/skinbitmaps.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>
#include <QString>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <span>
#include <string_view>

namespace {

// ---------------------------------------------------------------------------
// Colours. Ironbark is dark blue steel with a cyan display.

const QColor kNight(7, 12, 22);      // gaps between sheet cells, deepest shadow
const QColor kNavy(14, 26, 46);      // list and groove backgrounds
const QColor kDeep(26, 44, 74);      // pressed faces, active title bars
const QColor kSteelDark(44, 58, 80); // lower end of the steel plate
const QColor kSteel(80, 98, 124);    // upper end of the steel plate
const QColor kSteelLight(132, 152, 178);
const QColor kShine(200, 214, 232);  // bevel highlights, bright labels
const QColor kLcd(3, 9, 18);         // the display glass
const QColor kGhost(13, 32, 50);     // unlit segments on the glass
const QColor kCyan(96, 214, 255);    // lit segments, lit lamps
const QColor kCyanDim(38, 104, 142);
const QColor kAmber(255, 178, 70);   // the one warm accent: the busy lamp
const QColor kViolet(150, 116, 250); // balance away from the centre

QColor mix(const QColor &a, const QColor &b, double t)
{
    auto channel = [t](int from, int to) {
        return static_cast<int>(std::lround(from + (to - from) * t));
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()),
                  channel(a.blue(), b.blue()));
}

// A fixed hash of a row number, for the brushed streaks of the steel plates:
// looks irregular, comes out the same on every run.
int streak(int y)
{
    unsigned v = static_cast<unsigned>(y) * 2654435761u + 0x9e3779b9u;
    v ^= v >> 15;
    v *= 2246822519u;
    v ^= v >> 13;
    return static_cast<int>(v % 9u) - 4;
}

QColor shifted(const QColor &c, int by)
{
    auto clamp = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
    return QColor(clamp(c.red() + by), clamp(c.green() + by), clamp(c.blue() + by));
}

// ---------------------------------------------------------------------------
// Drawing helpers. All coordinates are whole pixels; antialiasing stays off so
// edges land exactly where the sheet layout says.

void fill(QPainter &p, int x, int y, int w, int h, const QColor &c)
{
    p.fillRect(QRect(x, y, w, h), c);
}

void gradientV(QPainter &p, const QRect &r, const QColor &top, const QColor &bottom)
{
    QLinearGradient g(r.left(), r.top(), r.left(), r.bottom() + 1);
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    p.fillRect(r, g);
}

// One-pixel frame: light on the top and left, dark on the bottom and right.
void bevel(QPainter &p, const QRect &r, const QColor &light, const QColor &dark)
{
    fill(p, r.left(), r.top(), r.width(), 1, light);
    fill(p, r.left(), r.top(), 1, r.height(), light);
    fill(p, r.left(), r.bottom(), r.width(), 1, dark);
    fill(p, r.right(), r.top(), 1, r.height(), dark);
}

// Brushed steel: a vertical blend with streaks that change from row to row.
void brushed(QPainter &p, const QRect &r, const QColor &top, const QColor &bottom)
{
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const double t = r.height() > 1 ? double(y - r.top()) / (r.height() - 1) : 0.0;
        fill(p, r.left(), y, r.width(), 1, shifted(mix(top, bottom, t), streak(y)));
    }
}

// A button face standing out of the plate, or pushed into it.
void raised(QPainter &p, const QRect &r, bool pressed)
{
    if (pressed) {
        gradientV(p, r, kDeep, kNavy);
        bevel(p, r, kNight, kSteel);
    } else {
        gradientV(p, r, kSteelLight, kSteelDark);
        bevel(p, r, kShine, kNight);
    }
}

// A window cut into the plate: dark fill, shadow on top, light at the bottom.
void sunken(QPainter &p, const QRect &r, const QColor &inside)
{
    p.fillRect(r, inside);
    bevel(p, r, kNight, kSteelLight);
}

// Small round-ish screw head, 5x5.
void screw(QPainter &p, int x, int y)
{
    fill(p, x + 1, y, 3, 5, kSteelDark);
    fill(p, x, y + 1, 5, 3, kSteelDark);
    fill(p, x + 1, y + 1, 3, 3, kSteelLight);
    fill(p, x + 1, y + 2, 3, 1, kNight);
}

// Status lamp, 4x3.
void lamp(QPainter &p, int x, int y, bool lit)
{
    fill(p, x, y, 4, 3, lit ? kCyan : kGhost);
    if (lit)
        fill(p, x + 1, y, 2, 1, kShine);
}

// ---------------------------------------------------------------------------
// Pixel fonts. Each glyph is its rows of '#' (ink) and '.' (none), top first.

constexpr int kGlyphHeight = 5;

struct Glyph
{
    char ch;
    std::array<std::string_view, kGlyphHeight> rows;
};

struct Font
{
    int width;
    std::span<const Glyph> glyphs;
};

constexpr bool rowsAre(std::span<const Glyph> glyphs, std::size_t width)
{
    for (const Glyph &g : glyphs)
        for (std::string_view row : g.rows)
            if (row.size() != width)
                return false;
    return true;
}

// 3x5, for labels where space is tight (STEREO has to fit in 29 pixels).
constexpr Glyph kGlyphs3[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}},
    {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {".##", "#..", "#..", "#..", ".##"}},
    {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}},
    {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {".##", "#..", "#.#", "#.#", ".##"}},
    {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}},
    {'J', {"..#", "..#", "..#", "#.#", ".#."}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}},
    {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "#.#", "#.#", "#.#"}},
    {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {".#.", "#.#", "#.#", "#.#", ".#."}},
    {'P', {"##.", "#.#", "##.", "#..", "#.."}},
    {'Q', {".#.", "#.#", "#.#", "##.", ".##"}},
    {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}},
    {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}},
    {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "#.#", "###", "#.#"}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}},
    {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"##.", "..#", ".#.", "#..", "###"}},
    {'3', {"##.", "..#", ".#.", "..#", "##."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}},
    {'5', {"###", "#..", "##.", "..#", "##."}},
    {'6', {".##", "#..", "###", "#.#", "###"}},
    {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}},
    {'9', {"###", "#.#", "###", "..#", "##."}},
    {'-', {"...", "...", "###", "...", "..."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}},
};
static_assert(rowsAre(kGlyphs3, 3));

// 4x5 in a 5x6 cell: the song title font of text.bmp and the playlist font.
// '~' stands for the ellipsis and '{', '|', '}' for the three accented capitals
// of the last row, so that the sheet layout can be written as plain strings.
constexpr Glyph kGlyphs4[] = {
    {'A', {".##.", "#..#", "####", "#..#", "#..#"}},
    {'B', {"###.", "#..#", "###.", "#..#", "###."}},
    {'C', {".###", "#...", "#...", "#...", ".###"}},
    {'D', {"###.", "#..#", "#..#", "#..#", "###."}},
    {'E', {"####", "#...", "###.", "#...", "####"}},
    {'F', {"####", "#...", "###.", "#...", "#..."}},
    {'G', {".###", "#...", "#.##", "#..#", ".###"}},
    {'H', {"#..#", "#..#", "####", "#..#", "#..#"}},
    {'I', {"###.", ".#..", ".#..", ".#..", "###."}},
    {'J', {"..##", "...#", "...#", "#..#", ".##."}},
    {'K', {"#..#", "#.#.", "##..", "#.#.", "#..#"}},
    {'L', {"#...", "#...", "#...", "#...", "####"}},
    {'M', {"#..#", "####", "####", "#..#", "#..#"}},
    {'N', {"#..#", "##.#", "#.##", "#..#", "#..#"}},
    {'O', {".##.", "#..#", "#..#", "#..#", ".##."}},
    {'P', {"###.", "#..#", "###.", "#...", "#..."}},
    {'Q', {".##.", "#..#", "#..#", "#.#.", ".#.#"}},
    {'R', {"###.", "#..#", "###.", "#.#.", "#..#"}},
    {'S', {".###", "#...", ".##.", "...#", "###."}},
    {'T', {"###.", ".#..", ".#..", ".#..", ".#.."}},
    {'U', {"#..#", "#..#", "#..#", "#..#", ".##."}},
    {'V', {"#..#", "#..#", "#..#", ".#.#", "..#."}},
    {'W', {"#..#", "#..#", "####", "####", "#..#"}},
    {'X', {"#..#", "#..#", ".##.", "#..#", "#..#"}},
    {'Y', {"#.#.", "#.#.", ".#..", ".#..", ".#.."}},
    {'Z', {"####", "..#.", ".#..", "#...", "####"}},
    {'"', {".#.#", ".#.#", "....", "....", "...."}},
    {'@', {".##.", "#.##", "#.##", "#...", ".##."}},
    {'0', {".##.", "#.##", "##.#", "#..#", ".##."}},
    {'1', {".#..", "##..", ".#..", ".#..", "###."}},
    {'2', {"###.", "...#", ".##.", "#...", "####"}},
    {'3', {"###.", "...#", ".##.", "...#", "###."}},
    {'4', {"#..#", "#..#", "####", "...#", "...#"}},
    {'5', {"####", "#...", "###.", "...#", "###."}},
    {'6', {".##.", "#...", "###.", "#..#", ".##."}},
    {'7', {"####", "...#", "..#.", ".#..", ".#.."}},
    {'8', {".##.", "#..#", ".##.", "#..#", ".##."}},
    {'9', {".##.", "#..#", ".###", "...#", ".##."}},
    {'~', {"....", "....", "....", "....", "#.#."}},
    {'.', {"....", "....", "....", "....", ".#.."}},
    {':', {"....", ".#..", "....", ".#..", "...."}},
    {'(', {"..#.", ".#..", ".#..", ".#..", "..#."}},
    {')', {".#..", "..#.", "..#.", "..#.", ".#.."}},
    {'-', {"....", "....", "###.", "....", "...."}},
    {'\'', {"..#.", "..#.", "....", "....", "...."}},
    {'!', {".#..", ".#..", ".#..", "....", ".#.."}},
    {'_', {"....", "....", "....", "....", "####"}},
    {'+', {"....", ".#..", "###.", ".#..", "...."}},
    {'\\', {"#...", "#...", ".#..", "..#.", "..#."}},
    {'/', {"..#.", "..#.", ".#..", "#...", "#..."}},
    {'[', {"##..", "#...", "#...", "#...", "##.."}},
    {']', {".##.", "..#.", "..#.", "..#.", ".##."}},
    {'^', {".#..", "#.#.", "....", "....", "...."}},
    {'&', {".#..", "#.#.", ".#..", "#.#.", ".#.#"}},
    {'%', {"#..#", "..#.", ".#..", "#...", "#..#"}},
    {',', {"....", "....", "....", ".#..", "#..."}},
    {'=', {"....", "###.", "....", "###.", "...."}},
    {'$', {".###", "##..", ".##.", "..##", "###."}},
    {'#', {".#.#", "####", ".#.#", "####", ".#.#"}},
    {'{', {".##.", ".##.", "#..#", "####", "#..#"}},
    {'|', {"#..#", ".##.", "#..#", "#..#", ".##."}},
    {'}', {"#..#", ".##.", "#..#", "####", "#..#"}},
    {'?', {"###.", "...#", ".##.", "....", ".#.."}},
    {'*', {"....", "#.#.", ".#..", "#.#.", "...."}},
};
static_assert(rowsAre(kGlyphs4, 4));

constexpr Font kFont3{3, kGlyphs3};
constexpr Font kFont4{4, kGlyphs4};

// The character cells of text.bmp and pltext.bmp, 31 to a row, 5x6 each.
constexpr std::string_view kTextRows[] = {
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ\"@   ",
    "0123456789~.:()-'!_+\\/[]^&%,=$#",
    "{|}?*                          ",
};
static_assert(kTextRows[0].size() == 31 && kTextRows[1].size() == 31 &&
              kTextRows[2].size() == 31);

const Glyph *findGlyph(const Font &font, char ch)
{
    for (const Glyph &g : font.glyphs)
        if (g.ch == ch)
            return &g;
    return nullptr; // a space, or a character the font leaves blank
}

void drawText(QPainter &p, const Font &font, int x, int y, std::string_view text,
              const QColor &c)
{
    for (char ch : text) {
        if (const Glyph *g = findGlyph(font, ch)) {
            for (int row = 0; row < kGlyphHeight; ++row)
                for (int col = 0; col < font.width; ++col)
                    if (g->rows[row][col] == '#')
                        fill(p, x + col, y + row, 1, 1, c);
        }
        x += font.width + 1;
    }
}

int textWidth(const Font &font, std::string_view text)
{
    return text.empty() ? 0 : int(text.size()) * (font.width + 1) - 1;
}

// Text centred in a rectangle, rounding to the left and top.
void drawTextIn(QPainter &p, const Font &font, const QRect &r, std::string_view text,
                const QColor &c)
{
    drawText(p, font, r.left() + (r.width() - textWidth(font, text)) / 2,
             r.top() + (r.height() - kGlyphHeight) / 2, text, c);
}

// ---------------------------------------------------------------------------
// Seven-segment digits in a 9x13 cell, as numbers.bmp and nums_ex.bmp hold
// them. Unlit segments stay faintly visible, like on real display glass.

enum Segment { SegA = 1, SegB = 2, SegC = 4, SegD = 8, SegE = 16, SegF = 32, SegG = 64 };

constexpr int kDigitSegments[] = {0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
constexpr int kBlank = 0;
constexpr int kMinus = SegG;

void sevenSegment(QPainter &p, int x, int y, int segments)
{
    struct Piece
    {
        int bit, dx, dy, w, h;
    };
    static constexpr Piece pieces[] = {
        {SegA, 2, 1, 5, 2}, {SegB, 6, 3, 2, 3}, {SegC, 6, 8, 2, 3}, {SegD, 2, 11, 5, 2},
        {SegE, 1, 8, 2, 3}, {SegF, 1, 3, 2, 3}, {SegG, 2, 6, 5, 2},
    };
    for (const Piece &piece : pieces) {
        const bool lit = (segments & piece.bit) != 0;
        fill(p, x + piece.dx, y + piece.dy, piece.w, piece.h, lit ? kCyan : kGhost);
        if (lit) // a brighter core so the digits read well when small
            fill(p, x + piece.dx + (piece.w > 2 ? 1 : 0), y + piece.dy + (piece.h > 2 ? 1 : 0),
                 piece.w > 2 ? piece.w - 2 : 1, piece.h > 2 ? piece.h - 2 : 1,
                 mix(kCyan, kShine, 0.5));
    }
}

// ---------------------------------------------------------------------------
// Solid triangles for the transport icons, built column by column or row by
// row so they are exact at these sizes.

// Pointing right; `flat` is the column of the flat side, `h` odd.
void triangleRight(QPainter &p, int flat, int cy, int h, const QColor &c)
{
    for (int k = 0; k <= h / 2; ++k)
        fill(p, flat + k, cy - h / 2 + k, 1, h - 2 * k, c);
}

void triangleLeft(QPainter &p, int flat, int cy, int h, const QColor &c)
{
    for (int k = 0; k <= h / 2; ++k)
        fill(p, flat - k, cy - h / 2 + k, 1, h - 2 * k, c);
}

// Pointing up; `flat` is the row of the flat side, `w` odd.
void triangleUp(QPainter &p, int cx, int flat, int w, const QColor &c)
{
    for (int k = 0; k <= w / 2; ++k)
        fill(p, cx - w / 2 + k, flat - k, w - 2 * k, 1, c);
}

enum class Transport { Previous, Play, Pause, Stop, Next, Eject };

void transportIcon(QPainter &p, Transport kind, int cx, int cy, const QColor &c)
{
    switch (kind) {
    case Transport::Previous:
        fill(p, cx - 6, cy - 4, 2, 9, c);
        triangleLeft(p, cx, cy, 9, c);
        triangleLeft(p, cx + 5, cy, 9, c);
        break;
    case Transport::Play:
        triangleRight(p, cx - 3, cy, 11, c);
        break;
    case Transport::Pause:
        fill(p, cx - 4, cy - 4, 3, 9, c);
        fill(p, cx + 1, cy - 4, 3, 9, c);
        break;
    case Transport::Stop:
        fill(p, cx - 4, cy - 4, 8, 9, c);
        break;
    case Transport::Next:
        triangleRight(p, cx - 5, cy, 9, c);
        triangleRight(p, cx, cy, 9, c);
        fill(p, cx + 5, cy - 4, 2, 9, c);
        break;
    case Transport::Eject:
        triangleUp(p, cx, cy + 1, 11, c);
        fill(p, cx - 5, cy + 3, 11, 2, c);
        break;
    }
}

// ---------------------------------------------------------------------------
// Title bars, shared by the main window face, titlebar.bmp and eqmain.bmp so
// that all three windows wear the same bar.

void titleStrip(QPainter &p, const QRect &r, bool active, std::string_view label)
{
    if (active) {
        gradientV(p, r, mix(kDeep, kSteel, 0.6), kNavy);
        fill(p, r.left(), r.top(), r.width(), 1, kSteelLight);
    } else {
        gradientV(p, r, kSteelDark, mix(kNavy, kSteelDark, 0.5));
        fill(p, r.left(), r.top(), r.width(), 1, kSteel);
    }
    fill(p, r.left(), r.bottom(), r.width(), 1, kNight);

    const QColor groove = active ? kCyanDim : kSteel;
    const QColor ink = active ? kShine : kSteelLight;
    const int labelW = textWidth(kFont3, label);
    const int labelX = r.left() + (r.width() - labelW) / 2;
    // Grooves either side of the label; the right end leaves room for the
    // three window buttons that sit over the bar.
    const int leftFrom = r.left() + 12;
    const int leftTo = labelX - 5;
    const int rightFrom = labelX + labelW + 5;
    const int rightTo = r.right() - 32;
    for (int gy = r.top() + 4; gy <= r.top() + 8; gy += 2) {
        if (leftTo > leftFrom)
            fill(p, leftFrom, gy, leftTo - leftFrom, 1, groove);
        if (rightTo > rightFrom)
            fill(p, rightFrom, gy, rightTo - rightFrom, 1, groove);
    }
    drawText(p, kFont3, labelX, r.top() + 4, label, ink);

    // The Ironbark mark at the left: a small diamond.
    const int mx = r.left() + 6;
    const int my = r.top() + 6;
    fill(p, mx - 1, my - 3, 3, 7, groove);
    fill(p, mx - 3, my - 1, 7, 3, groove);
    fill(p, mx - 2, my - 2, 5, 5, groove);
    fill(p, mx, my - 1, 1, 3, ink);
    fill(p, mx - 1, my, 3, 1, ink);

    // Sockets the window buttons sit in.
    for (int i = 0; i < 3; ++i)
        sunken(p, QRect(r.right() - 29 + 10 * i, r.top() + 2, 9, 9), kNavy);
}

// A 9x9 window button: menu, minimise, close, shade or unshade.
enum class WindowButton { Menu, Minimise, Close, Shade, Unshade };

void windowButton(QPainter &p, int x, int y, WindowButton kind, bool pressed)
{
    raised(p, QRect(x, y, 9, 9), pressed);
    const QColor c = pressed ? kCyan : kNight;
    const int o = pressed ? 1 : 0;
    switch (kind) {
    case WindowButton::Menu:
        triangleUp(p, x + 4 + o, y + 5 + o, 5, c);
        break;
    case WindowButton::Minimise:
        fill(p, x + 2 + o, y + 5 + o, 5, 2, c);
        break;
    case WindowButton::Close:
        for (int k = 0; k < 5; ++k) {
            fill(p, x + 2 + k + o, y + 2 + k + o, 1, 1, c);
            fill(p, x + 6 - k + o, y + 2 + k + o, 1, 1, c);
        }
        break;
    case WindowButton::Shade:
        fill(p, x + 2 + o, y + 2 + o, 5, 1, c);
        fill(p, x + 2 + o, y + 5 + o, 5, 1, c);
        break;
    case WindowButton::Unshade:
        bevel(p, QRect(x + 2 + o, y + 2 + o, 5, 5), c, c);
        break;
    }
}

// ---------------------------------------------------------------------------
// The fifteen bitmaps.

QImage sheet(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kNight);
    return image;
}

// main.bmp: the main window face. The player draws the title bar, buttons,
// digits and sliders over it from the other sheets; the face gives them their
// sockets, and the display glass behind the digits and the song title.
QImage drawMain()
{
    QImage image = sheet(275, 116);
    QPainter p(&image);
    brushed(p, image.rect(), kSteel, kSteelDark);
    bevel(p, image.rect(), kSteelLight, kNight);
    titleStrip(p, QRect(0, 0, 275, 14), true, "IRONBARK");
    fill(p, 3, 15, 269, 1, kSteelDark); // engraved line under the title

    // Left display: time, play state, visualiser.
    sunken(p, QRect(9, 20, 96, 46), kLcd);
    for (int y = 22; y < 65; y += 2)
        fill(p, 19, y, 85, 1, mix(kLcd, kGhost, 0.35)); // scan lines
    // Side strip of five option lamps.
    sunken(p, QRect(10, 21, 8, 44), kNavy);
    for (int k = 0; k < 5; ++k)
        fill(p, 12, 24 + 8 * k, 4, 5, kGhost);
    // Ghost digits where the time goes: minus, two minutes, colon, two seconds.
    sevenSegment(p, 36, 26, kBlank);
    sevenSegment(p, 48, 26, kDigitSegments[8]);
    sevenSegment(p, 60, 26, kDigitSegments[8]);
    fill(p, 72, 30, 2, 2, kGhost);
    fill(p, 72, 35, 2, 2, kGhost);
    sevenSegment(p, 78, 26, kDigitSegments[8]);
    sevenSegment(p, 90, 26, kDigitSegments[8]);
    sunken(p, QRect(24, 28, 9, 9), kLcd); // play state lamp
    fill(p, 20, 28, 3, 9, kGhost);         // busy lamp
    // Visualiser field: a dot grid.
    for (int y = 43; y < 59; y += 3)
        for (int x = 24; x < 100; x += 3)
            fill(p, x, y, 1, 1, kGhost);
    fill(p, 24, 58, 76, 1, kCyanDim);

    // Right display: song title, bit rate, sample rate, channels.
    sunken(p, QRect(109, 23, 157, 12), kLcd);
    sunken(p, QRect(109, 41, 18, 10), kLcd);
    drawText(p, kFont3, 129, 44, "KBPS", kShine);
    sunken(p, QRect(154, 41, 13, 10), kLcd);
    drawText(p, kFont3, 169, 44, "KHZ", kShine);
    sunken(p, QRect(210, 40, 60, 14), kLcd);

    // Volume and balance grooves, equaliser and playlist switches.
    sunken(p, QRect(107, 57, 68, 13), kNavy);
    sunken(p, QRect(177, 57, 38, 13), kNavy);
    fill(p, 195, 59, 2, 9, kSteelDark); // balance centre mark
    for (int i = 0; i < 2; ++i) {
        const QRect r(219 + 23 * i, 58, 23, 12);
        raised(p, r, false);
        drawTextIn(p, kFont3, r.adjusted(4, 0, 0, 0), i == 0 ? "EQ" : "PL", kNight);
        lamp(p, r.left() + 3, r.top() + 5, false);
    }

    // Seek groove with tick marks every tenth.
    sunken(p, QRect(16, 72, 248, 10), kNavy);
    for (int k = 1; k < 10; ++k)
        fill(p, 16 + k * 248 / 10, 67, 1, 3, kSteelDark);
    fill(p, 16, 84, 248, 1, kSteelLight); // lip under the groove

    // Transport plate.
    sunken(p, QRect(14, 86, 118, 22), kSteelDark);
    const Transport order[] = {Transport::Previous, Transport::Play, Transport::Pause,
                               Transport::Stop, Transport::Next};
    for (int i = 0; i < 5; ++i) {
        const QRect r(16 + 23 * i, 88, i == 4 ? 22 : 23, 18);
        raised(p, r, false);
        transportIcon(p, order[i], r.left() + 11, r.top() + 8, kNight);
    }
    raised(p, QRect(136, 89, 22, 16), false);
    transportIcon(p, Transport::Eject, 147, 96, kNight);
    raised(p, QRect(164, 89, 47, 15), false);
    drawTextIn(p, kFont3, QRect(170, 89, 41, 15), "SHUFFLE", kNight);
    raised(p, QRect(211, 89, 28, 15), false);
    drawTextIn(p, kFont3, QRect(216, 89, 23, 15), "REP", kNight);

    // The Ironbark badge at the bottom right.
    sunken(p, QRect(246, 89, 22, 17), kNavy);
    fill(p, 256, 91, 2, 13, kCyanDim);
    fill(p, 250, 96, 14, 3, kCyanDim);
    fill(p, 256, 96, 2, 3, kCyan);

    screw(p, 3, 20);
    screw(p, 267, 20);
    screw(p, 3, 108);
    screw(p, 238, 108);
    return image;
}

// titlebar.bmp: window buttons at the top left (normal, then pressed below),
// the active and inactive bars, the shaded-window bars, a second pair of bars
// and the five states of the option strip at the right.
QImage drawTitlebar()
{
    QImage image = sheet(344, 87);
    QPainter p(&image);
    const WindowButton top[] = {WindowButton::Menu, WindowButton::Minimise, WindowButton::Close};
    for (int pressed = 0; pressed < 2; ++pressed)
        for (int i = 0; i < 3; ++i)
            windowButton(p, 9 * i, 9 * pressed, top[i], pressed != 0);
    windowButton(p, 0, 18, WindowButton::Shade, false);
    windowButton(p, 9, 18, WindowButton::Shade, true);
    windowButton(p, 0, 27, WindowButton::Unshade, false);
    windowButton(p, 9, 27, WindowButton::Unshade, true);

    titleStrip(p, QRect(27, 0, 275, 14), true, "IRONBARK");
    titleStrip(p, QRect(27, 15, 275, 14), false, "IRONBARK");

    // Shaded window: the whole player squeezed into one bar, with a small
    // display and a seek notch.
    for (int i = 0; i < 2; ++i) {
        const QRect r(27, 29 + 13 * i, 275, 13);
        const bool active = i == 0;
        gradientV(p, r, active ? mix(kDeep, kSteel, 0.6) : kSteelDark, kNavy);
        bevel(p, r, active ? kSteelLight : kSteel, kNight);
        sunken(p, QRect(r.left() + 126, r.top() + 2, 56, 9), kLcd);
        for (int k = 0; k < 4; ++k)
            fill(p, r.left() + 130 + 8 * k, r.top() + 4, 5, 5, active ? kCyanDim : kGhost);
        sunken(p, QRect(r.left() + 186, r.top() + 4, 17, 5), kNavy);
        fill(p, r.left() + 190, r.top() + 5, 3, 3, active ? kCyan : kSteel);
        for (int k = 0; k < 6; ++k)
            raised(p, QRect(r.left() + 12 + 9 * k, r.top() + 3, 8, 7), !active);
    }

    // Second pair of bars: hatched, same layout as the first.
    for (int i = 0; i < 2; ++i) {
        const QRect r(27, 57 + 15 * i, 275, 14);
        titleStrip(p, r, i == 0, "IRONBARK");
        for (int x = r.left() + 40; x < r.left() + 100; x += 4)
            fill(p, x, r.top() + 10, 2, 2, i == 0 ? kCyan : kSteelLight);
    }

    // Option strip, 8x43: state 0 all dark, state n lights lamp n.
    for (int s = 0; s < 5; ++s) {
        const int x = 304 + 8 * s;
        sunken(p, QRect(x, 0, 8, 43), kNavy);
        for (int k = 0; k < 5; ++k)
            fill(p, x + 2, 3 + 8 * k, 4, 5, k == s - 1 ? kCyan : kGhost);
    }
    return image;
}

// cbuttons.bmp: previous, play, pause, stop, next across the top (23x18, next
// 22 wide), the same pressed below them; eject at x=114, 22x16, normal above
// pressed.
QImage drawCbuttons()
{
    QImage image = sheet(136, 36);
    QPainter p(&image);
    const Transport order[] = {Transport::Previous, Transport::Play, Transport::Pause,
                               Transport::Stop, Transport::Next};
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QColor ink = pressed != 0 ? kCyan : kNight;
        const int o = pressed; // pressed icons sink one pixel
        for (int i = 0; i < 5; ++i) {
            const QRect r(23 * i, 18 * pressed, i == 4 ? 22 : 23, 18);
            raised(p, r, pressed != 0);
            transportIcon(p, order[i], r.left() + 11 + o, r.top() + 8 + o, ink);
        }
        const QRect eject(114, 16 * pressed, 22, 16);
        raised(p, eject, pressed != 0);
        transportIcon(p, Transport::Eject, eject.left() + 11 + o, eject.top() + 7 + o, ink);
    }
    return image;
}

// monoster.bmp: stereo (29x12) and mono (29x12) lamps, lit on the top row,
// dark on the bottom row.
QImage drawMonoster()
{
    QImage image = sheet(58, 24);
    QPainter p(&image);
    for (int lit = 1; lit >= 0; --lit) {
        const int y = lit != 0 ? 0 : 12;
        const QColor ink = lit != 0 ? kCyan : kGhost;
        for (int i = 0; i < 2; ++i) {
            const QRect r(29 * i, y, 29, 12);
            p.fillRect(r, kLcd);
            bevel(p, r, kNavy, kNavy);
            drawTextIn(p, kFont3, r, i == 0 ? "STEREO" : "MONO", ink);
            fill(p, r.left() + 2, r.bottom() - 1, r.width() - 4, 1,
                 lit != 0 ? kCyanDim : kNavy);
        }
    }
    return image;
}

// numbers.bmp (0-9 and blank) and nums_ex.bmp (0-9, blank and minus).
QImage drawNumbers(bool extended)
{
    const int count = extended ? 12 : 11;
    QImage image = sheet(9 * count, 13);
    QPainter p(&image);
    p.fillRect(image.rect(), kLcd);
    for (int i = 0; i < count; ++i) {
        const int segments = i < 10 ? kDigitSegments[i] : (i == 10 ? kBlank : kMinus);
        sevenSegment(p, 9 * i, 0, segments);
    }
    return image;
}

// text.bmp and the three colour bands of pltext.bmp: 31x3 cells of 5x6.
void drawCharacterSheet(QPainter &p, int y, const QColor &ink)
{
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 31; ++col)
            drawText(p, kFont4, 5 * col, y + 6 * row, kTextRows[row].substr(col, 1), ink);
}

QImage drawTextSheet()
{
    QImage image = sheet(155, 18);
    QPainter p(&image);
    p.fillRect(image.rect(), kLcd);
    drawCharacterSheet(p, 0, kCyan);
    return image;
}

// A slider knob, 14x11. The volume knob has grip lines; the balance knob a
// centre notch and clipped corners, so the two are never confused.
void sliderKnob(QPainter &p, int x, int y, bool pressed, bool balance)
{
    const QRect r(x, y, 14, 11);
    if (pressed) {
        gradientV(p, r, kCyan, kCyanDim);
        bevel(p, r, kShine, kNight);
    } else {
        raised(p, r, false);
    }
    const QColor grip = pressed ? kNavy : kSteelDark;
    if (balance) {
        fill(p, x + 6, y + 2, 2, 7, grip);
        fill(p, x, y, 1, 1, kNight);
        fill(p, x + 13, y, 1, 1, kNight);
        fill(p, x, y + 10, 1, 1, kNight);
        fill(p, x + 13, y + 10, 1, 1, kNight);
    } else {
        for (int k = 0; k < 3; ++k)
            fill(p, x + 4 + 2 * k, y + 3, 1, 5, grip);
    }
}

// volume.bmp: 28 backgrounds of 68x13, one every 15 pixels, quiet to loud,
// then the pressed knob at (0,422) and the normal one at (15,422).
QImage drawVolume()
{
    QImage image = sheet(68, 433);
    QPainter p(&image);
    for (int i = 0; i < 28; ++i) {
        const int y = 15 * i;
        const QRect frame(0, y, 68, 13);
        p.fillRect(frame, kNavy);
        bevel(p, frame, kNight, kSteelDark);
        const double t = i / 27.0;
        const QColor lit = mix(kDeep, kCyan, t);
        const int level = 2 + i * 63 / 27;
        // A wedge that grows to the right, lit up to this frame's level.
        for (int x = 2; x < 66; ++x) {
            const int h = 2 + (x - 2) * 8 / 63;
            fill(p, x, y + 11 - h, 1, h, x <= level ? lit : kSteelDark);
        }
        fill(p, 2, y + 11, 64, 1, kNight);
    }
    sliderKnob(p, 0, 422, true, false);
    sliderKnob(p, 15, 422, false, false);
    return image;
}

// balance.bmp: the same layout; frame 0 is the centre, frame 27 hard to one
// side. The part the main window shows starts at x=9 and is 38 wide.
QImage drawBalance()
{
    QImage image = sheet(68, 433);
    QPainter p(&image);
    for (int i = 0; i < 28; ++i) {
        const int y = 15 * i;
        const QRect frame(0, y, 68, 13);
        brushed(p, frame, kSteelDark, kNavy);
        const QRect track(9, y, 38, 13);
        p.fillRect(track, kNavy);
        bevel(p, track, kNight, kSteelDark);
        const double t = i / 27.0;
        const int reach = i * 17 / 27;
        fill(p, 10, y + 5, 36, 3, kSteelDark);
        fill(p, 27 - reach, y + 5, 2 + 2 * reach, 3, mix(kSteelLight, kViolet, t));
        fill(p, 27, y + 2, 2, 9, kShine); // centre mark
    }
    sliderKnob(p, 0, 422, true, true);
    sliderKnob(p, 15, 422, false, true);
    return image;
}

// playpaus.bmp: play, pause and stop lamps (9x9), a blank lamp, then the busy
// lamp lit and dark (3x9 each).
QImage drawPlaypaus()
{
    QImage image = sheet(42, 9);
    QPainter p(&image);
    p.fillRect(image.rect(), kLcd);
    triangleRight(p, 2, 4, 9, kCyan);
    fill(p, 11, 1, 2, 7, kCyan);
    fill(p, 15, 1, 2, 7, kCyan);
    fill(p, 20, 1, 6, 7, kCyan);
    fill(p, 31, 4, 1, 1, kGhost);
    fill(p, 36, 0, 3, 9, kNavy);
    fill(p, 36, 1, 3, 7, kAmber);
    fill(p, 39, 0, 3, 9, kNavy);
    fill(p, 39, 1, 3, 7, kGhost);
    return image;
}

// posbar.bmp: the seek groove (248x10), then the knob normal at 248 and
// pressed at 278 (29x10 each).
QImage drawPosbar()
{
    QImage image = sheet(307, 10);
    QPainter p(&image);
    const QRect groove(0, 0, 248, 10);
    gradientV(p, groove, kNight, kNavy);
    bevel(p, groove, kNight, kSteelLight);
    fill(p, 2, 4, 244, 2, kCyanDim);
    for (int k = 1; k < 10; ++k)
        fill(p, k * 248 / 10, 2, 1, 6, kSteelDark);
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QRect knob(248 + 30 * pressed, 0, 29, 10);
        if (pressed != 0) {
            gradientV(p, knob, kCyan, kCyanDim);
            bevel(p, knob, kShine, kNight);
        } else {
            raised(p, knob, false);
        }
        for (int k = 0; k < 4; ++k)
            fill(p, knob.left() + 10 + 3 * k, 2, 1, 6, pressed != 0 ? kNavy : kSteelDark);
    }
    return image;
}

// shufrep.bmp: repeat (28x15) and shuffle (47x15) in four rows: off, off
// pressed, on, on pressed. Below, from y=61: the equaliser and playlist
// switches (23x12): off at y=61, on at y=73; normal at x=0/23, pressed at
// x=46/69.
QImage drawShufrep()
{
    QImage image = sheet(92, 85);
    QPainter p(&image);
    for (int state = 0; state < 4; ++state) {
        const bool on = state >= 2;
        const bool pressed = (state & 1) != 0;
        const int y = 15 * state;
        const int o = pressed ? 1 : 0;
        const QColor ink = pressed ? kShine : kNight;
        raised(p, QRect(0, y, 28, 15), pressed);
        lamp(p, 3 + o, y + 6 + o, on);
        drawText(p, kFont3, 10 + o, y + 5 + o, "REP", ink);
        raised(p, QRect(28, y, 47, 15), pressed);
        lamp(p, 31 + o, y + 6 + o, on);
        drawText(p, kFont3, 38 + o, y + 5 + o, "SHUFFLE", ink);
    }
    for (int on = 0; on < 2; ++on)
        for (int pressed = 0; pressed < 2; ++pressed)
            for (int i = 0; i < 2; ++i) {
                const QRect r(46 * pressed + 23 * i, 61 + 12 * on, 23, 12);
                const int o = pressed;
                raised(p, r, pressed != 0);
                lamp(p, r.left() + 3 + o, r.top() + 5 + o, on != 0);
                drawText(p, kFont3, r.left() + 10 + o, r.top() + 4 + o, i == 0 ? "EQ" : "PL",
                         pressed != 0 ? kShine : kNight);
            }
    return image;
}

// One piece of the playlist's top edge, 20 high.
void playlistTop(QPainter &p, const QRect &r, bool active, bool grooves)
{
    gradientV(p, r, active ? mix(kDeep, kSteel, 0.6) : kSteelDark, kNavy);
    fill(p, r.left(), r.top(), r.width(), 1, active ? kSteelLight : kSteel);
    fill(p, r.left(), r.bottom() - 3, r.width(), 4, kSteelDark);
    fill(p, r.left(), r.bottom(), r.width(), 1, kNight);
    if (grooves)
        for (int gy = r.top() + 5; gy <= r.top() + 11; gy += 3)
            fill(p, r.left(), gy, r.width(), 1, active ? kCyanDim : kSteel);
}

// pledit.bmp: the playlist window frame. Top pieces at y=0 (active) and y=21
// (inactive): left corner (0, 25 wide), title (26, 100), filler (127, 25),
// right corner (153, 25). Sides at y=42: left 12x29, right 20x29 at x=31;
// scroll knob 8x18 at (52,53), pressed at (61,53); shaded bar pieces at
// (72,42) 25x14 and (99,42) 50x14. Bottom corners at y=72: left 125x38, right
// 150x38 at x=126; bottom filler 25x38 at (179,0). Menu buttons from y=111.
QImage drawPledit()
{
    QImage image = sheet(280, 186);
    QPainter p(&image);
    for (int i = 0; i < 2; ++i) {
        const bool active = i == 0;
        const int y = 21 * i;
        playlistTop(p, QRect(0, y, 25, 20), active, false);
        bevel(p, QRect(0, y, 25, 20), active ? kSteelLight : kSteel, kNight);
        fill(p, 4, y + 4, 6, 6, active ? kCyanDim : kSteel);
        fill(p, 6, y + 6, 2, 2, active ? kCyan : kSteelLight);
        fill(p, 12, y + 16, 13, 4, kNavy); // the list begins below here
        playlistTop(p, QRect(26, y, 100, 20), active, false);
        drawTextIn(p, kFont3, QRect(26, y + 1, 100, 14), "PLAYLIST",
                   active ? kShine : kSteelLight);
        playlistTop(p, QRect(127, y, 25, 20), active, true);
        playlistTop(p, QRect(153, y, 25, 20), active, true);
        windowButton(p, 167, y + 3, WindowButton::Close, false);
        fill(p, 153, y + 16, 12, 4, kNavy);
    }

    // Left side: plain frame.
    brushed(p, QRect(0, 42, 12, 29), kSteel, kSteelDark);
    bevel(p, QRect(0, 42, 12, 29), kSteelLight, kSteelDark);
    fill(p, 10, 42, 2, 29, kNight);
    // Right side: frame with the scroll groove.
    brushed(p, QRect(31, 42, 20, 29), kSteel, kSteelDark);
    sunken(p, QRect(32, 42, 10, 29), kNavy);
    fill(p, 36, 42, 2, 29, kNight);
    // Scroll knob, normal and pressed.
    raised(p, QRect(52, 53, 8, 18), false);
    fill(p, 54, 59, 4, 1, kSteelDark);
    fill(p, 54, 61, 4, 1, kSteelDark);
    fill(p, 54, 63, 4, 1, kSteelDark);
    gradientV(p, QRect(61, 53, 8, 18), kCyan, kCyanDim);
    bevel(p, QRect(61, 53, 8, 18), kShine, kNight);
    fill(p, 63, 59, 4, 1, kNavy);
    fill(p, 63, 61, 4, 1, kNavy);
    fill(p, 63, 63, 4, 1, kNavy);
    // Shaded playlist bar: left end and right end.
    playlistTop(p, QRect(72, 42, 25, 14), true, true);
    playlistTop(p, QRect(99, 42, 50, 14), true, false);
    windowButton(p, 138, 44, WindowButton::Unshade, false);
    fill(p, 103, 47, 30, 1, kCyanDim);

    // Bottom left: the four menu buttons of the list.
    {
        const QRect r(0, 72, 125, 38);
        brushed(p, r, kSteel, kSteelDark);
        bevel(p, r, kSteelLight, kNight);
        fill(p, 12, 72, 113, 1, kNavy);
        const char *labels[] = {"ADD", "REM", "SEL", "MSC"};
        for (int k = 0; k < 4; ++k) {
            const QRect b(11 + 29 * k, 81, 22, 18);
            raised(p, b, false);
            drawTextIn(p, kFont3, b, labels[k], kNight);
        }
    }
    // Bottom right: small transport, running time, list menu and the grip.
    {
        const QRect r(126, 72, 150, 38);
        brushed(p, r, kSteel, kSteelDark);
        bevel(p, r, kSteelLight, kNight);
        fill(p, 126, 72, 130, 1, kNavy);
        sunken(p, QRect(133, 95, 67, 10), kLcd);
        for (int k = 0; k < 6; ++k)
            raised(p, QRect(133 + 8 * k, 83, 7, 7), false);
        for (int k = 0; k < 4; ++k)
            fill(p, 204 + 5 * k, 98, 3, 5, kGhost);
        raised(p, QRect(229, 81, 22, 18), false);
        drawTextIn(p, kFont3, QRect(229, 81, 22, 18), "LST", kNight);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j <= k; ++j)
                fill(p, 273 - 3 * j, 107 - 3 * (k - j), 2, 2, kSteelLight);
    }
    // Bottom filler.
    brushed(p, QRect(179, 0, 25, 38), kSteel, kSteelDark);
    bevel(p, QRect(179, 0, 25, 38), kSteelLight, kNight);
    fill(p, 179, 0, 25, 1, kNavy);
    for (int y = 8; y < 32; y += 4)
        fill(p, 181, y, 21, 1, kSteelDark);

    // Menu buttons, 22x18: each group's items normal in its first column,
    // pressed in the second, with a 3-pixel bar before the next group.
    struct Group
    {
        int x;
        int bar;
        const char *items[4];
    };
    const Group groups[] = {
        {0, 48, {"URL", "DIR", "FIL", nullptr}},
        {54, 100, {"MSC", "ALL", "CRP", "SEL"}},
        {104, 150, {"INV", "NIL", "ALL", nullptr}},
        {154, 200, {"SRT", "INF", "OPT", nullptr}},
        {204, 250, {"NEW", "SAV", "LOD", nullptr}},
    };
    for (const Group &g : groups) {
        int count = 0;
        for (const char *item : g.items) {
            if (item == nullptr)
                break;
            for (int pressed = 0; pressed < 2; ++pressed) {
                const QRect b(g.x + 23 * pressed, 111 + 19 * count, 22, 18);
                raised(p, b, pressed != 0);
                drawTextIn(p, kFont3, b.translated(pressed, pressed), item,
                           pressed != 0 ? kCyan : kNight);
            }
            ++count;
        }
        const QRect bar(g.bar, 111, 3, 19 * count - 1);
        gradientV(p, bar, kCyanDim, kDeep);
    }
    return image;
}

// pltext.bmp: the playlist font in three bands of 18 rows (normal entries,
// the current entry, selected entries), then swatches of the list colours.
QImage drawPltext()
{
    QImage image = sheet(155, 74);
    QPainter p(&image);
    const QColor listBack = kNavy;
    const QColor selectBack(52, 84, 122);
    const QColor normal = kSteelLight;
    const QColor current(255, 255, 255);
    p.fillRect(QRect(0, 0, 155, 36), listBack);
    p.fillRect(QRect(0, 36, 155, 18), selectBack);
    drawCharacterSheet(p, 0, normal);
    drawCharacterSheet(p, 18, current);
    drawCharacterSheet(p, 36, kShine);
    const QColor swatches[] = {listBack, normal, current, selectBack};
    for (int k = 0; k < 4; ++k) {
        const QRect r(2 + 38 * k, 55, 36, 18);
        p.fillRect(r, swatches[k]);
        bevel(p, r, kSteelLight, kNight);
    }
    return image;
}

// eqmain.bmp: the equaliser face (275x116) at the top; below it the close
// button (0,116, pressed at 0,125), the on and auto switches in four states
// along y=119, the active and inactive title bars at y=134 and y=149, the 28
// slider backgrounds (14x63) in two rows from (13,164), the slider knob at
// (0,164) and pressed at (0,176), the presets button at (224,164) and pressed
// at (224,176), the response graph background at (0,294), its colour ramp at
// (115,294) and the preamp line at (0,314).
QImage drawEqmain()
{
    QImage image = sheet(275, 315);
    QPainter p(&image);

    // The face.
    const QRect face(0, 0, 275, 116);
    brushed(p, face, kSteel, kSteelDark);
    bevel(p, face, kSteelLight, kNight);
    titleStrip(p, QRect(0, 0, 275, 14), true, "EQUALIZER");
    raised(p, QRect(14, 18, 26, 12), false);
    drawText(p, kFont3, 24, 22, "ON", kNight);
    lamp(p, 17, 23, false);
    raised(p, QRect(40, 18, 32, 12), false);
    drawText(p, kFont3, 50, 22, "AUTO", kNight);
    lamp(p, 43, 23, false);
    sunken(p, QRect(86, 17, 113, 19), kLcd);
    for (int x = 90; x < 198; x += 6)
        fill(p, x, 19, 1, 15, kGhost);
    fill(p, 87, 26, 111, 1, kCyanDim);
    raised(p, QRect(217, 18, 44, 12), false);
    drawTextIn(p, kFont3, QRect(217, 18, 44, 12), "PRESETS", kNight);

    const auto sliderGroove = [&p](int x) {
        sunken(p, QRect(x + 5, 38, 4, 63), kNavy);
        for (int k = 0; k <= 4; ++k)
            fill(p, x + 1, 39 + 15 * k, 3, 1, kSteelDark);
    };
    sliderGroove(21);
    drawText(p, kFont3, 17, 104, "PREAMP", kShine);
    drawText(p, kFont3, 44, 38, "+12", kShine);
    drawText(p, kFont3, 52, 67, "0", kShine);
    drawText(p, kFont3, 44, 96, "-12", kShine);
    fill(p, 58, 69, 16, 1, kSteelDark);
    const char *bands[] = {"60", "170", "310", "600", "1K", "3K", "6K", "12K", "14K", "16K"};
    for (int i = 0; i < 10; ++i) {
        const int x = 78 + 18 * i;
        sliderGroove(x);
        drawTextIn(p, kFont3, QRect(x - 2, 102, 18, 9), bands[i], kShine);
    }

    // Close button.
    windowButton(p, 0, 116, WindowButton::Close, false);
    windowButton(p, 0, 125, WindowButton::Close, true);

    // On and auto switches: off, on, off pressed, on pressed.
    for (int state = 0; state < 4; ++state) {
        const bool on = (state & 1) != 0;
        const bool pressed = state >= 2;
        const int x = 10 + 59 * state;
        const int o = pressed ? 1 : 0;
        const QColor ink = pressed ? kShine : kNight;
        raised(p, QRect(x, 119, 26, 12), pressed);
        lamp(p, x + 3 + o, 124 + o, on);
        drawText(p, kFont3, x + 10 + o, 123 + o, "ON", ink);
        raised(p, QRect(x + 26, 119, 32, 12), pressed);
        lamp(p, x + 29 + o, 124 + o, on);
        drawText(p, kFont3, x + 36 + o, 123 + o, "AUTO", ink);
    }

    titleStrip(p, QRect(0, 134, 275, 14), true, "EQUALIZER");
    titleStrip(p, QRect(0, 149, 275, 14), false, "EQUALIZER");

    // Slider backgrounds: the lit bar rises with the frame number.
    for (int i = 0; i < 28; ++i) {
        const QRect r(13 + 15 * (i % 14), 164 + 65 * (i / 14), 14, 63);
        p.fillRect(r, kNavy);
        bevel(p, r, kNight, kSteelDark);
        const int level = 1 + i * 60 / 27;
        fill(p, r.left() + 5, r.top() + 1, 4, 61, kSteelDark);
        fill(p, r.left() + 5, r.bottom() - level, 4, level, mix(kDeep, kCyan, i / 27.0));
        fill(p, r.left() + 2, r.top() + 31, 10, 1, kSteel); // the 0 dB line
    }
    for (int pressed = 0; pressed < 2; ++pressed) {
        const QRect knob(0, 164 + 12 * pressed, 11, 11);
        if (pressed != 0) {
            gradientV(p, knob, kCyan, kCyanDim);
            bevel(p, knob, kShine, kNight);
        } else {
            raised(p, knob, false);
        }
        fill(p, 2, knob.top() + 5, 7, 1, pressed != 0 ? kNavy : kSteelDark);
    }
    raised(p, QRect(224, 164, 44, 12), false);
    drawTextIn(p, kFont3, QRect(224, 164, 44, 12), "PRESETS", kNight);
    raised(p, QRect(224, 176, 44, 12), true);
    drawTextIn(p, kFont3, QRect(225, 177, 44, 12), "PRESETS", kCyan);

    // Response graph background, its colour ramp (top is +12 dB) and the
    // preamp line.
    sunken(p, QRect(0, 294, 113, 19), kLcd);
    for (int x = 4; x < 112; x += 6)
        fill(p, x, 296, 1, 15, kGhost);
    fill(p, 1, 303, 111, 1, kCyanDim);
    gradientV(p, QRect(115, 294, 1, 19), kAmber, kCyan);
    fill(p, 0, 314, 113, 1, kCyanDim);
    return image;
}

QImage drawNumbersPlain()
{
    return drawNumbers(false);
}

QImage drawNumbersExtended()
{
    return drawNumbers(true);
}

// The drawing of each bitmap, by its name.
using Draw = QImage (*)();
struct Drawing
{
    const char *bitmap;
    Draw draw;
};
constexpr std::array kDrawings = {
    Drawing{"main.bmp", drawMain},         Drawing{"titlebar.bmp", drawTitlebar},
    Drawing{"cbuttons.bmp", drawCbuttons}, Drawing{"monoster.bmp", drawMonoster},
    Drawing{"numbers.bmp", drawNumbersPlain}, Drawing{"text.bmp", drawTextSheet},
    Drawing{"volume.bmp", drawVolume},     Drawing{"playpaus.bmp", drawPlaypaus},
    Drawing{"posbar.bmp", drawPosbar},     Drawing{"shufrep.bmp", drawShufrep},
    Drawing{"balance.bmp", drawBalance},   Drawing{"pledit.bmp", drawPledit},
    Drawing{"pltext.bmp", drawPltext},     Drawing{"eqmain.bmp", drawEqmain},
    Drawing{"nums_ex.bmp", drawNumbersExtended},
};
static_assert(common::holdsEachBitmapOnce(kDrawings),
              "the demo skin needs one drawing for each name of common::kSkinBitmapNames, and no other");

// The drawing of that bitmap; one exists for each (see the static_assert above).
constexpr Draw drawingOf(const char *bitmap)
{
    for (const Drawing &drawing : kDrawings)
        if (std::string_view(drawing.bitmap) == bitmap)
            return drawing.draw;
    return nullptr;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: makedemoskin OUTDIR\n");
        return 1;
    }
    const QString outDir = QString::fromLocal8Bit(argv[1]);
    QDir dir(outDir);
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "makedemoskin: cannot create %s\n", argv[1]);
        return 1;
    }

    int failures = 0;
    for (const char *bitmap : common::kSkinBitmapNames) {
        const QString path = dir.filePath(QString::fromLatin1(bitmap));
        if (!drawingOf(bitmap)().save(path, "BMP")) {
            std::fprintf(stderr, "makedemoskin: cannot write %s\n",
                         QDir::toNativeSeparators(path).toLocal8Bit().constData());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
