/* A small curses program that shows a sequence of 80 x 25 text screens, the next one
 * each time a key is pressed, and leaves the cursor where Quorlan leaves it, on the
 * scroll-bar thumb (the full block in column 79). It is the peer against which the
 * bytes Quorlan sends per key are measured: curses does its own diffing, with
 * insert/delete line and scroll regions allowed (idlok).
 *
 * Each screen is a pair of files as Quorlan's headless snapshots write them: BASE.txt,
 * the glyphs (25 lines of UTF-8), and BASE.scr, 4000 bytes of character and attribute
 * (only the attributes are used). Run it in a UTF-8 locale.
 *
 * A screen that one key passes through on its way to another, as the reload's summary
 * stands for a second before the main screen comes back, is followed by its successor
 * written "+BASE": drawn a second later without a key. A screen on which Quorlan leaves
 * the cursor elsewhere (the summary, at the start of the line below its text) names the
 * place as BASE@COLUMN,ROW, counted from 1.
 *
 * Usage: curses-screens BASE[@COLUMN,ROW]|+BASE[@COLUMN,ROW]...
 */
#define _XOPEN_SOURCE_EXTENDED 1
#include <curses.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

enum { Columns = 80, Rows = 25 };

/* How long Quorlan's reload leaves its summary before the main screen comes back. */
enum { FollowMilliseconds = 1000 };

struct Screen {
    wchar_t glyph[Rows][Columns];
    unsigned char attr[Rows][Columns];
    int cursorRow, cursorColumn; /* counted from 0 */
    int follows;                 /* drawn after the screen before it without a key */
};

/* The PC numbers its colours blue, green, red (bits 0, 1, 2); curses red, green, blue. */
static const short CursesFromPc[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                      COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

static void fail(const char* what, const char* name) {
    fprintf(stderr, "curses-screens: %s: %s\n", what, name);
    exit(1);
}

/* One code point from UTF-8 at *p, which moves past it. */
static wchar_t decode(const unsigned char** p) {
    const unsigned char b = *(*p)++;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    wchar_t c = more == 3 ? b & 0x07 : more == 2 ? b & 0x0F : more == 1 ? b & 0x1F : b;
    while (more-- > 0 && (**p & 0xC0) == 0x80) c = (c << 6) | (*(*p)++ & 0x3F);
    return c;
}

/* ARG is [+]BASE[@COLUMN,ROW]. */
static void load(struct Screen* s, const char* arg) {
    char base[4096], path[4096 + 8];
    unsigned char cells[Rows * Columns * 2];
    s->follows = arg[0] == '+';
    snprintf(base, sizeof base, "%s", arg + s->follows);
    char* at = strrchr(base, '@');
    int column = 0, row = 0;
    if (at) {
        char end;
        if (sscanf(at + 1, "%d,%d%c", &column, &row, &end) != 2 || column < 1 || column > Columns || row < 1 ||
            row > Rows)
            fail("not a cursor place (COLUMN,ROW) in", arg);
        *at = 0;
    }
    snprintf(path, sizeof path, "%s.scr", base);
    FILE* f = fopen(path, "rb");
    if (!f || fread(cells, 1, sizeof cells, f) != sizeof cells) fail("cannot read", path);
    fclose(f);
    s->cursorRow = 1;
    s->cursorColumn = 78;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) s->attr[r][c] = cells[2 * (r * Columns + c) + 1];
        if (cells[2 * (r * Columns + 78)] == 0xDB && r >= 2 && r <= 22) s->cursorRow = r;
    }
    if (at) {
        s->cursorRow = row - 1;
        s->cursorColumn = column - 1;
    }

    static unsigned char text[Rows * (Columns * 4 + 1) + 1];
    snprintf(path, sizeof path, "%s.txt", base);
    f = fopen(path, "rb");
    if (!f) fail("cannot read", path);
    const size_t n = fread(text, 1, sizeof text - 1, f);
    fclose(f);
    text[n] = 0;
    const unsigned char* p = text;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            if (*p == 0 || *p == '\n') fail("short line in", path);
            s->glyph[r][c] = decode(&p);
        }
        if (*p++ != '\n') fail("long line in", path);
    }
}

static short pairFor(unsigned char attr) {
    static short pairs[256];
    static short next = 1;
    if (pairs[attr] == 0) {
        const short fg = (short)(CursesFromPc[attr & 7] + (attr & 8 ? 8 : 0));
        const short bg = (short)(CursesFromPc[(attr >> 4) & 7] + (attr & 0x80 ? 8 : 0));
        init_pair(next, fg, bg);
        pairs[attr] = next++;
    }
    return pairs[attr];
}

static void draw(const struct Screen* s) {
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            const wchar_t glyph[2] = {s->glyph[r][c], 0};
            cchar_t cell;
            setcchar(&cell, glyph, A_NORMAL, pairFor(s->attr[r][c]), NULL);
            mvadd_wch(r, c, &cell); /* the bottom right cell reports ERR, and is drawn */
        }
    }
    move(s->cursorRow, s->cursorColumn);
    refresh();
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: curses-screens BASE[@COLUMN,ROW]|+BASE[@COLUMN,ROW]...\n");
        return 2;
    }
    setlocale(LC_ALL, "");
    struct Screen* screens = calloc((size_t)(argc - 1), sizeof *screens);
    if (!screens) return 1;
    for (int i = 1; i < argc; ++i) load(&screens[i - 1], argv[i]);

    initscr();
    raw();
    noecho();
    keypad(stdscr, TRUE);
    idlok(stdscr, TRUE);
    start_color();
    if (COLORS < 16) {
        endwin();
        fprintf(stderr, "curses-screens: the terminal has %d colours, 16 are needed\n", COLORS);
        return 1;
    }
    for (int i = 0; i < argc - 1; ++i) {
        if (screens[i].follows)
            napms(FollowMilliseconds);
        else if (i > 0)
            getch();
        draw(&screens[i]);
    }
    getch();
    endwin();
    free(screens);
    return 0;
}
