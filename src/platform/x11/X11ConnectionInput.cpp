// The pointer (position, buttons, warping) and global key grabs.

#include "X11Connection.h"
#include "X11ConnectionTrap.h"

#include <QtGlobal>
#include <array>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

// Reads and moves the pointer, and turns Qt key codes into key grabs on the root window.
// readModifierMasks() fills numLockMask_, altMask_ and superMask_; grabKey() and ungrabKey() build
// their X modifier bits from these, so the masks have to be read first. grabKey() returns a
// keycode and modifiers without lock bits, and ungrabKey() takes that pair and works out the same
// lock variants again. The two match only while numLockMask_ stays the same between grab and
// release.
std::optional<X11Connection::Pointer> X11Connection::queryPointer()
{
    if (!isAlive()) return std::nullopt;
    Trap trap(*this);
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(dpy_, root_, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) || trap.sync() != 0)
        return std::nullopt;
    Pointer p;
    p.x = rootX;
    p.y = rootY;
    // X numbers the middle button 2 and the right one 3, while the result has left in bit 0, right
    // in bit 1 and middle in bit 2. Left and right held together give 3.
    if (mask & Button1Mask) p.buttons |= 1u << 0;
    if (mask & Button3Mask) p.buttons |= 1u << 1;
    if (mask & Button2Mask) p.buttons |= 1u << 2;
    return p;
}

bool X11Connection::warpPointer(int x, int y)
{
    if (!isAlive()) return false;
    Trap trap(*this);
    // With no source window the pointer moves from wherever it is, and with the root as
    // destination x and y are absolute root coordinates.
    XWarpPointer(dpy_, 0, root_, 0, 0, 0, 0, x, y);
    return trap.sync() == 0;
}

void X11Connection::readModifierMasks()
{
    numLockMask_ = 0;
    altMask_ = 0;
    superMask_ = 0;
    XModifierKeymap* map = XGetModifierMapping(dpy_);
    if (map) {
        for (int mod = 0; mod < 8; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                // The map is one flat array with a row of max_keypermod keycodes per modifier:
                // with 4 per row, Mod2 (mod 4) starts at index 16. Unfilled places hold 0.
                const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
                if (code == 0) continue;
                const KeySym sym = XkbKeycodeToKeysym(dpy_, code, 0, 0);
                const unsigned bit = 1u << mod;
                if (sym == XK_Num_Lock) numLockMask_ |= bit;
                else if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) altMask_ |= bit;
                else if (sym == XK_Super_L || sym == XK_Super_R) superMask_ |= bit;
            }
        }
        XFreeModifiermap(map);
    }
    // The usual assignment when the map names none.
    if (!altMask_) altMask_ = Mod1Mask;
    if (!superMask_) superMask_ = Mod4Mask;
    // Num Lock's bit comes out after the defaults are set, so a default is covered too. The grabs
    // treat that bit as a lock that may be on or off, so it cannot also stand for Alt or Super.
    altMask_ &= ~numLockMask_;
    superMask_ &= ~numLockMask_;
}

namespace {

// The keysym of a Qt key code; 0 for keys without one here.
KeySym keysymOf(int key)
{
    // Latin-1: Qt uses the upper-case code, X names the key by its lower-case symbol.
    if (key >= 0x20 && key <= 0xff) {
        if (key >= 'A' && key <= 'Z') return KeySym(key - 'A' + 'a');
        // 0xc4 becomes 0xe4, for example. 0xd7 is the multiplication sign, which has no lower
        // case; adding 0x20 would turn it into the division sign.
        if (key >= 0xc0 && key <= 0xde && key != 0xd7) return KeySym(key + 0x20);
        return KeySym(key);
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return XK_F1 + KeySym(key - Qt::Key_F1);
    struct Pair {
        int qt;
        KeySym x;
    };
    static const Pair table[] = {
        {Qt::Key_Escape, XK_Escape},   {Qt::Key_Tab, XK_Tab},         {Qt::Key_Backtab, XK_ISO_Left_Tab},
        {Qt::Key_Backspace, XK_BackSpace}, {Qt::Key_Return, XK_Return}, {Qt::Key_Enter, XK_KP_Enter},
        {Qt::Key_Insert, XK_Insert},   {Qt::Key_Delete, XK_Delete},   {Qt::Key_Pause, XK_Pause},
        {Qt::Key_Print, XK_Print},     {Qt::Key_SysReq, XK_Sys_Req},  {Qt::Key_Clear, XK_Clear},
        {Qt::Key_Home, XK_Home},       {Qt::Key_End, XK_End},         {Qt::Key_Left, XK_Left},
        {Qt::Key_Up, XK_Up},           {Qt::Key_Right, XK_Right},     {Qt::Key_Down, XK_Down},
        {Qt::Key_PageUp, XK_Prior},    {Qt::Key_PageDown, XK_Next},   {Qt::Key_Menu, XK_Menu},
        {Qt::Key_Help, XK_Help},
    };
    for (const Pair& p : table)
        if (p.qt == key) return p.x;
    return 0;
}

} // namespace

int X11Connection::qtKeyOf(unsigned keycode)
{
    // KeyCode has 8 bits, so a larger number would be cut down to some other key's code.
    if (!isAlive() || keycode > 255) return 0;
    const KeySym sym = XkbKeycodeToKeysym(dpy_, KeyCode(keycode), 0, 0);
    if (sym == 0) return 0;
    // The keys the program watches for by themselves; the table above holds them.
    for (int key : {int(Qt::Key_Escape), int(Qt::Key_Return), int(Qt::Key_Tab)})
        if (keysymOf(key) == sym) return key;
    return 0;
}

// Succeeds only if the server accepts the grab in every lock variant; keycode and modifiers are
// written in that case alone, and either may be null.
X11Connection::GrabResult X11Connection::grabKey(int qtKey, unsigned qtModifiers, unsigned* keycode,
                                                 unsigned* modifiers)
{
    if (!isAlive()) return GrabResult::Failed;
    const KeySym sym = keysymOf(qtKey);
    if (sym == 0) return GrabResult::UnknownKey;
    Trap trap(*this);
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    if (code == 0) return GrabResult::UnknownKey;

    unsigned mods = 0;
    if (qtModifiers & Qt::ShiftModifier) mods |= ShiftMask;
    if (qtModifiers & Qt::ControlModifier) mods |= ControlMask;
    if (qtModifiers & Qt::AltModifier) mods |= altMask_;
    if (qtModifiers & Qt::MetaModifier) mods |= superMask_;

    // X compares a grab's modifiers exactly, so one grab would miss the key while Caps Lock or Num
    // Lock is on. With Num Lock on 0x10, the extra bits are 0, 0x2, 0x10 and 0x12.
    const std::array<unsigned, 4> locks{0u, unsigned(LockMask), numLockMask_, unsigned(LockMask) | numLockMask_};
    // Without a Num Lock bit the last two entries repeat the first two, so they are left out.
    const std::size_t variants = numLockMask_ ? 4 : 2;
    for (std::size_t i = 0; i < variants; ++i)
        XGrabKey(dpy_, code, mods | locks[i], root_, False, GrabModeAsync, GrabModeAsync);
    const int error = trap.sync();
    if (error != 0) {
        // Some variants may have been granted before one was refused. Releasing them all keeps the
        // key from staying grabbed in just some lock states.
        for (std::size_t i = 0; i < variants; ++i) XUngrabKey(dpy_, code, mods | locks[i], root_);
        trap.clear();
        return error == BadAccess ? GrabResult::Taken : GrabResult::Failed;
    }
    if (keycode) *keycode = code;
    if (modifiers) *modifiers = mods;
    return GrabResult::Grabbed;
}

void X11Connection::ungrabKey(unsigned keycode, unsigned modifiers)
{
    if (!isAlive()) return;
    Trap trap(*this);
    const std::array<unsigned, 4> locks{0u, unsigned(LockMask), numLockMask_, unsigned(LockMask) | numLockMask_};
    const std::size_t variants = numLockMask_ ? 4 : 2;
    for (std::size_t i = 0; i < variants; ++i) XUngrabKey(dpy_, keycode, modifiers | locks[i], root_);
}
