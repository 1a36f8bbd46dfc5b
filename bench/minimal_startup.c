/* The least a program can do for Quorlan's start-up file work: read the line of
 * QUORLAN.CFG, read the directory once, and for each map file (the first 1000 in
 * directory order) open it, take its size, read its first 128 bytes at once (the
 * description at 42, the terrain at 106 or in the ERAX section after it) and close it;
 * whether its companions exist (.TXT; .JPG, .GIF or .PCX) is answered from the names
 * already read, each held once as the directory gave it. The catalogue is then sorted
 * by the first 8 characters of the name. The yardstick for `quorlan` started headless
 * with the key script `Esc`.
 *
 * Usage: minimal-startup   (in the map folder)
 */
#include <ctype.h>
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

enum { MaxEntries = 1000 };

struct Entry {
    char name[13];
    const char* hostName;
    char description[31];
    unsigned char terrain;
    long long size;
    int hasDescription, hasImage;
};

static struct Entry catalogue[MaxEntries];
static int count;

static void fail(const char* what) {
    perror(what);
    exit(1);
}

static int compareNames(const void* a, const void* b) { return strcasecmp(*(char* const*)a, *(char* const*)b); }

static int compareEntries(const void* a, const void* b) {
    return memcmp(((const struct Entry*)a)->name, ((const struct Entry*)b)->name, 8);
}

/* The terrain: ERAX's value where the section walk finds one, else byte 106. */
static unsigned char terrainOf(const unsigned char* head, size_t length) {
    size_t at = 0;
    while (at + 8 < length) {
        const unsigned long n = head[at + 4] | head[at + 5] << 8 | head[at + 6] << 16 | (unsigned long)head[at + 7] << 24;
        if (memcmp(head + at, "ERAX", 4) == 0 && n >= 1) return head[at + 8];
        if (n > length) break;
        at += 8 + n;
    }
    return head[106];
}

int main(void) {
    char editor[256];
    const int cfg = open("QUORLAN.CFG", O_RDONLY);
    if (cfg < 0) fail("QUORLAN.CFG");
    const ssize_t got = read(cfg, editor, sizeof editor - 1);
    if (got < 0) fail("QUORLAN.CFG");
    editor[got] = 0;
    close(cfg);

    /* Every name of the folder, copied once into one arena as it is read; the look-ups
     * of the companions compare them regardless of case. */
    size_t names = 0, capacity = 1024, used = 0, room = 64 * 1024;
    char* arena = malloc(room);
    size_t* offset = malloc(capacity * sizeof *offset);
    DIR* dir = opendir(".");
    if (!dir || !arena || !offset) fail(".");
    for (const struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        const size_t length = strlen(entry->d_name) + 1;
        if (names == capacity) {
            capacity *= 2;
            offset = realloc(offset, capacity * sizeof *offset);
            if (!offset) fail("realloc");
        }
        if (used + length > room) {
            while (used + length > room) room *= 2;
            arena = realloc(arena, room);
            if (!arena) fail("realloc");
        }
        memcpy(arena + used, entry->d_name, length);
        offset[names++] = used;
        used += length;
    }
    closedir(dir);
    /* The arena may have moved as it grew: the names are pointed at once it is whole. */
    char** name = malloc((names ? names : 1) * sizeof *name);
    if (!name) fail("malloc");
    for (size_t i = 0; i < names; ++i) name[i] = arena + offset[i];
    free(offset);

    for (size_t i = 0; i < names && count < MaxEntries; ++i) {
        const size_t length = strlen(name[i]);
        if (length < 5 || strcasecmp(name[i] + length - 4, ".PUD") != 0) continue;
        const int fd = open(name[i], O_RDONLY);
        if (fd < 0) fail(name[i]);
        struct stat st;
        if (fstat(fd, &st) != 0) fail(name[i]);
        if (S_ISDIR(st.st_mode)) {
            close(fd);
            continue;
        }
        struct Entry* e = &catalogue[count++];
        unsigned char head[128];
        const ssize_t headLength = pread(fd, head, sizeof head, 0);
        if (headLength <= 106) fail(name[i]);
        memcpy(e->description, head + 42, sizeof e->description);
        e->terrain = terrainOf(head, (size_t)headLength);
        close(fd);
        e->size = st.st_size;
        /* A long name is held by its first 8 characters and the extension: the sort key
         * a DOS name would give, without working out its alias. */
        const size_t base = length - 4 < 8 ? length - 4 : 8;
        memset(e->name, ' ', sizeof e->name);
        for (size_t k = 0; k < base; ++k) e->name[k] = (char)toupper((unsigned char)name[i][k]);
        memcpy(e->name + base, ".PUD", 4);
        e->hostName = name[i];
    }

    qsort(name, names, sizeof *name, compareNames);
    for (int i = 0; i < count; ++i) {
        char base[256], probe[272];
        const char* key = probe;
        snprintf(base, sizeof base, "%s", catalogue[i].hostName);
        *strrchr(base, '.') = 0;
        snprintf(probe, sizeof probe, "%s.TXT", base);
        catalogue[i].hasDescription = bsearch(&key, name, names, sizeof *name, compareNames) != NULL;
        static const char* const images[] = {"JPG", "GIF", "PCX"};
        for (int k = 0; k < 3 && !catalogue[i].hasImage; ++k) {
            snprintf(probe, sizeof probe, "%s.%s", base, images[k]);
            catalogue[i].hasImage = bsearch(&key, name, names, sizeof *name, compareNames) != NULL;
        }
    }
    qsort(catalogue, (size_t)count, sizeof *catalogue, compareEntries);
    return count > 0 ? 0 : 1;
}
