// menu.cpp: menus and popup menus, the program's menu resources, and
// choosing from a popup menu headless (the items are printed and the choice
// is read as a line).
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/winpriv.h"

// Keeps menus as heap objects whose address is the handle, with a set of the live ones so that a
// stale or foreign handle is refused rather than followed. Calls that change or query an item find
// it through one search, by position or by command, and then act on the menu that holds it, which
// may be a submenu. Menu resources are flat lists with depths, checked when registered and built
// into a fresh tree on loading. Choosing, by popup or by path, compares plain texts and sends the
// owner the messages that let it update items first.
struct MenuItem {
    UINT flags;        // MF_ state and kind bits, without MF_BYPOSITION
    // Stays 0 for an item with a submenu, which has no command of its own.
    UINT id;
    HMENU sub;         // MF_POPUP: owned by the menu
    // Kept as given, with '&' marks and any tab and accelerator; plain_text strips them for
    // comparing and printing.
    std::string text;
};

struct ZkMenu {
    bool popup;
    std::vector<MenuItem> items;
};

// Every menu made here, submenus included, until it is destroyed. Membership is what makes a
// handle valid.
static std::unordered_set<ZkMenu*> menus;
struct MenuResource {
    std::vector<ZkMenuItemDef> items;
    // Own copies of the item texts, parallel to items, so the caller's strings need not outlive
    // the registration.
    std::vector<std::string> texts;
};
static std::map<std::string, MenuResource> resources;

// Looks the address up before anything dereferences it, so a destroyed menu's handle gives null
// instead of reading freed memory.
static ZkMenu* menu_of(HMENU h)
{
    ZkMenu* m = (ZkMenu*)h;
    return m && menus.count(m) ? m : nullptr;
}

// Registration and LoadMenu share this key, so both must go through it. A number becomes text (5
// gives "#5") and a name is lower-cased ("MainMenu" gives "mainmenu"), which makes lookups ignore
// case.
static std::string resource_key(const char* name)
{
    if (!name) return "";
    if (IS_INTRESOURCE(name)) return "#" + std::to_string((unsigned)(uintptr_t)name);
    std::string k = name;
    for (char& c : k) c = (char)std::tolower((unsigned char)c);
    return k;
}

static HMENU new_menu(bool popup)
{
    ZkMenu* m = new ZkMenu();
    m->popup = popup;
    menus.insert(m);
    return (HMENU)m;
}

HMENU CreateMenu(void) { return new_menu(false); }
HMENU CreatePopupMenu(void) { return new_menu(true); }
BOOL IsMenu(HMENU menu) { return menu_of(menu) ? TRUE : FALSE; }

BOOL DestroyMenu(HMENU menu)
{
    ZkMenu* m = menu_of(menu);
    if (!m) return FALSE;
    // Taken off the set before the submenus are visited: if one of them leads back here, menu_of
    // no longer finds this menu and the recursion ends instead of deleting it twice.
    menus.erase(m);
    for (MenuItem& it : m->items)
        if (it.sub) DestroyMenu(it.sub);
    delete m;
    return TRUE;
}

// Fills an item from the arguments the append, insert and modify calls share. It fails only when
// MF_POPUP comes with a handle that is not a live menu; callers must then leave their menu
// unchanged.
static bool make_item(UINT flags, UINT_PTR id_or_popup, const char* text, MenuItem* out)
{
    // MF_BYPOSITION says how the caller named the place, not what the item is, so it is not
    // stored.
    out->flags = flags & ~(UINT)MF_BYPOSITION;
    out->id = 0;
    out->sub = nullptr;
    if (flags & MF_POPUP) {
        if (!menu_of((HMENU)id_or_popup)) return false;
        out->sub = (HMENU)id_or_popup;
    } else {
        out->id = (UINT)id_or_popup;
    }
    if (!(flags & MF_SEPARATOR) && text && !IS_INTRESOURCE(text)) out->text = text;
    return true;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, const char* text)
{
    ZkMenu* m = menu_of(menu);
    MenuItem it;
    if (!m || !make_item(flags, id_or_popup, text, &it)) return FALSE;
    m->items.push_back(it);
    return TRUE;
}

// Finds an item by position, or by command in this menu and its submenus.
static bool locate(HMENU menu, UINT item, UINT flags, ZkMenu** owner, size_t* index)
{
    ZkMenu* m = menu_of(menu);
    if (!m) return false;
    // A position counts separators and refers to this menu only; submenus are not searched.
    if (flags & MF_BYPOSITION) {
        if (item >= m->items.size()) return false;
        *owner = m;
        *index = item;
        return true;
    }
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& it = m->items[i];
        // Items with a submenu and separators never match a command, so those can be reached only
        // by position.
        if (!it.sub && !(it.flags & MF_SEPARATOR) && it.id == item) {
            *owner = m;
            *index = i;
            return true;
        }
        // Depth first: a match inside an earlier submenu wins over a later item of this menu with
        // the same id.
        if (it.sub && locate(it.sub, item, flags, owner, index)) return true;
    }
    return false;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text)
{
    // Puts the new item before the one located. By command that may be in a submenu, so the
    // insertion goes to owner and not always to menu.
    ZkMenu* m = menu_of(menu);
    MenuItem it;
    if (!m || !make_item(flags, id_or_popup, text, &it)) return FALSE;
    ZkMenu* owner = m;
    size_t index = m->items.size();
    // Position 0xFFFFFFFF skips the search and appends. A position past the end also appends (7 in
    // a menu of 3 items gives index 3), but a command that is not found fails.
    if (position != 0xFFFFFFFFu && !locate(menu, position, flags, &owner, &index)) {
        if (!(flags & MF_BYPOSITION)) return FALSE;
        owner = m;
        index = m->items.size();
    }
    owner->items.insert(owner->items.begin() + (long)index, it);
    return TRUE;
}

BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, const char* text)
{
    ZkMenu* owner;
    size_t index;
    MenuItem it;
    if (!locate(menu, position, flags, &owner, &index) || !make_item(flags, id_or_popup, text, &it))
        return FALSE;
    HMENU old_sub = owner->items[index].sub;
    // The whole item is replaced, so a check mark or grey state not repeated in flags is lost.
    owner->items[index] = it;
    // The menu owned the old submenu and nothing would free it now. Passing the same submenu
    // again, to change only the text, keeps it alive.
    if (old_sub && old_sub != it.sub) DestroyMenu(old_sub);
    return TRUE;
}

// Deleting and removing differ only in destroy: with false the submenu lives on and belongs to the
// caller.
static BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy)
{
    ZkMenu* owner;
    size_t index;
    if (!locate(menu, position, flags, &owner, &index)) return FALSE;
    // Read before the erase, after which index refers to the next item or the end.
    HMENU sub = owner->items[index].sub;
    owner->items.erase(owner->items.begin() + (long)index);
    if (sub && destroy) DestroyMenu(sub);
    return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, false); }

// Returns the earlier check bits, or all ones when there is no such item, since 0 already means
// "was unchecked".
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    ZkMenu* owner;
    size_t index;
    if (!locate(menu, item, flags, &owner, &index)) return 0xFFFFFFFFu;
    MenuItem& it = owner->items[index];
    DWORD old = it.flags & MF_CHECKED;
    it.flags = (it.flags & ~(UINT)MF_CHECKED) | (flags & MF_CHECKED);
    return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    ZkMenu* owner;
    size_t index;
    // Here 0 means the item was enabled, so a missing item is told apart by -1.
    if (!locate(menu, item, flags, &owner, &index)) return -1;
    MenuItem& it = owner->items[index];
    BOOL old = (BOOL)(it.flags & (MF_GRAYED | MF_DISABLED));
    it.flags = (it.flags & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return old;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    ZkMenu* owner;
    size_t index;
    if (!locate(menu, item, flags, &owner, &index)) return 0xFFFFFFFFu;
    const MenuItem& it = owner->items[index];
    // For a submenu the item count goes above the low 8 flag bits: 3 items give 0x300 plus the
    // flags.
    if (it.sub) return (UINT)((menu_of(it.sub)->items.size() << 8) | (it.flags & 0xFF) | MF_POPUP);
    return it.flags;
}

int GetMenuItemCount(HMENU menu)
{
    ZkMenu* m = menu_of(menu);
    return m ? (int)m->items.size() : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    ZkMenu* m = menu_of(menu);
    // An item that opens a submenu has no command, so it gives the same answer as a bad position.
    if (!m || position < 0 || (size_t)position >= m->items.size() || m->items[(size_t)position].sub)
        return 0xFFFFFFFFu;
    return m->items[(size_t)position].id;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    ZkMenu* m = menu_of(menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return nullptr;
    return m->items[(size_t)position].sub;
}

int GetMenuString(HMENU menu, UINT item, char* buf, int size, UINT flags)
{
    ZkMenu* owner;
    size_t index;
    if (!locate(menu, item, flags, &owner, &index)) return 0;
    const std::string& t = owner->items[index].text;
    // Without a usable buffer the full length is returned, so a caller can size one first.
    if (!buf || size <= 0) return (int)t.size();
    // One byte is left for the terminator: size 4 with "Open" copies "Ope" and returns 3.
    int n = std::min((int)t.size(), size - 1);
    std::memcpy(buf, t.data(), (size_t)n);
    buf[n] = 0;
    return n;
}

// ---- resources ----

BOOL ZkRegisterMenuResource(const char* name, const ZkMenuItemDef* items, int count)
{
    std::string key = resource_key(name);
    if (key.empty() || count < 0 || (count > 0 && !items)) return FALSE;
    int depth = 0;
    bool after_popup = false;
    for (int i = 0; i < count; ++i) {
        int d = items[i].depth;
        // The first entry must be at depth 0, and an entry may go one level deeper only right
        // after a popup. Depths 0 (popup), 1, 0 pass; 0 (not a popup), 1 do not. build relies on
        // this to place every entry.
        if (d < 0 || d > depth + (after_popup ? 1 : 0) || (i == 0 && d != 0)) return FALSE;
        depth = d;
        after_popup = (items[i].flags & MF_POPUP) != 0;
    }
    MenuResource r;
    r.items.assign(items, items + count);
    r.texts.resize((size_t)count);
    for (int i = 0; i < count; ++i) {
        r.texts[(size_t)i] = items[i].text ? items[i].text : "";
        r.items[(size_t)i].text = nullptr;  // set from texts when loaded
    }
    // Stored only after all checks, so a refused list leaves an earlier one of that name in place,
    // while a good one replaces it.
    resources[key] = std::move(r);
    return TRUE;
}

// Builds the entries from `pos` that belong at `depth` into menu.
static size_t build(HMENU menu, const MenuResource& r, size_t pos, int depth)
{
    // An entry at a smaller depth ends this level and is left to the caller. For depths 0 (popup),
    // 1, 1, 0 the inner call starts at 1 and returns 3, where the outer loop goes on.
    while (pos < r.items.size() && r.items[pos].depth >= depth) {
        const ZkMenuItemDef& d = r.items[pos];
        const char* text = (d.flags & MF_SEPARATOR) ? nullptr : r.texts[pos].c_str();
        if (d.flags & MF_POPUP) {
            HMENU sub = CreatePopupMenu();
            pos = build(sub, r, pos + 1, depth + 1);
            AppendMenu(menu, d.flags, (UINT_PTR)sub, text);
        } else {
            AppendMenu(menu, d.flags, d.id, text);
            ++pos;
        }
    }
    return pos;
}

HMENU LoadMenu(HINSTANCE, const char* name)
{
    auto it = resources.find(resource_key(name));
    if (it == resources.end()) return nullptr;
    // Each call builds a separate menu, so changes to it do not reach the resource or other loaded
    // copies.
    HMENU m = CreateMenu();
    build(m, it->second, 0, 0);
    return m;
}

// ---- choosing ----

// An item's text as a person reads it: without '&' and the accelerator.
static std::string plain_text(const std::string& t)
{
    std::string r;
    for (size_t i = 0; i < t.size(); ++i) {
        // Example: "&Open\tCtrl+O" gives "Open", and "A && B" gives "A & B".
        if (t[i] == '\t') break;
        if (t[i] == '&' && i + 1 < t.size() && t[i + 1] != '&') continue;
        if (t[i] == '&') ++i;
        r += t[i];
    }
    return r;
}

static std::string lower(std::string s)
{
    for (char& c : s) c = (char)std::tolower((unsigned char)c);
    return s;
}

// Picks an item of m by its plain text (without regard to case) or its
// number in the printed list; 0 when none matches.
static UINT pick(ZkMenu* m, const std::string& answer, HWND owner)
{
    std::string a = lower(answer);
    int n = 0;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        // Counts without separators, as the list printed by TrackPopupMenu does; the two must
        // agree or a typed number picks the wrong item.
        ++n;
        bool hit = lower(plain_text(it.text)) == a || std::to_string(n) == a;
        if (!hit) continue;
        if (it.flags & (MF_GRAYED | MF_DISABLED)) return 0;
        if (it.sub) {
            // The handler may change the menu this loop walks, so the function returns without
            // touching the items again.
            SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)it.sub, MAKELPARAM(n - 1, 0));
            return 0;
        }
        return it.id;
    }
    return 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    ZkMenu* m = menu_of(menu);
    if (!m || !ZkWin(owner)) return FALSE;
    if (ZkX11Active()) {
        UINT id = ZkX11TrackPopupMenu(menu, x, y, owner);
        if (flags & TPM_RETURNCMD) return (BOOL)id;
        // The owner is looked up again because it may have been destroyed while the menu was up.
        if (id && !(flags & TPM_NONOTIFY) && ZkWin(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return id ? TRUE : FALSE;
    }
    SendMessage(owner, WM_INITMENUPOPUP, (WPARAM)menu, 0);
    // The owner's handler may have destroyed the menu, which would leave m dangling.
    if (!menu_of(menu)) return FALSE;
    std::string list = "Menu:";
    int n = 0;
    for (const MenuItem& it : m->items) {
        if (it.flags & MF_SEPARATOR) continue;
        // Items Cut, a separator and a grey Paste print as "Menu: 1 Cut, 2 Paste (disabled)".
        list += (n ? ", " : " ") + std::to_string(n + 1) + " " + plain_text(it.text);
        if (it.flags & (MF_GRAYED | MF_DISABLED)) list += " (disabled)";
        ++n;
    }
    if (ZkMode() != ZK_MODE_AUTOMATION) ZkWriteOut(list + "\n");
    std::string answer;
    UINT id = ZkReadAnswerLine("menu", &answer) ? pick(m, answer, owner) : 0;
    // With TPM_RETURNCMD the caller gets the id itself and nothing is posted.
    if (flags & TPM_RETURNCMD) return (BOOL)id;
    if (id && !(flags & TPM_NONOTIFY)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return id ? TRUE : FALSE;
}

// Used by automation.cpp: finds an item of a window's menu bar by a path of
// plain texts separated by '/', sending WM_INITMENU and WM_INITMENUPOPUP as
// a person opening the menus would. Returns the id, 0 when missing or
// disabled.
UINT ZkFindMenuPath(HWND hwnd, const char* path)
{
    HMENU bar = GetMenu(hwnd);
    if (!bar || !path) return 0;
    SendMessage(hwnd, WM_INITMENU, (WPARAM)bar, 0);
    std::string p = path;
    HMENU cur = bar;
    size_t start = 0;
    while (true) {
        size_t slash = p.find('/', start);
        std::string part = lower(p.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        // Looked up afresh at each level, since the message sent for the previous one may have
        // destroyed the submenu.
        ZkMenu* m = menu_of(cur);
        if (!m) return 0;
        const MenuItem* found = nullptr;
        int index = 0;
        for (size_t i = 0; i < m->items.size(); ++i)
            if (!(m->items[i].flags & MF_SEPARATOR) && lower(plain_text(m->items[i].text)) == part) {
                found = &m->items[i];
                index = (int)i;
                break;
            }
        if (!found || (found->flags & (MF_GRAYED | MF_DISABLED))) return 0;
        // The last part must name a command; a path that stops at a submenu gives 0.
        if (slash == std::string::npos) return found->sub ? 0 : found->id;
        if (!found->sub) return 0;
        // Copied out before the message: a handler that edits the menu can move its items and
        // leave found dangling.
        HMENU sub = found->sub;
        SendMessage(hwnd, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(index, 0));
        cur = sub;
        start = slash + 1;
    }
}

void ZkResetMenus(void)
{
    // The set holds submenus too, so each menu is deleted directly and once; DestroyMenu would
    // free submenus that are still in this list.
    std::vector<ZkMenu*> all(menus.begin(), menus.end());
    for (ZkMenu* m : all) delete m;
    menus.clear();
    // Menu resources are the program's data, registered once: they stay.
}
