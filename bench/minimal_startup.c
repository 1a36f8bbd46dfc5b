/* The least a program can do for Quorlan's start-up file work: read the line of
 * QUORLAN.CFG, read the directory once, and for each map file (the first 1000 in
 * directory order) open it, take its size, read its first 128 bytes at once (the
 * description at 42, the terrain at 106 or in the ERAX section after it) and close it; whether its companions exist (.TXT; .JPG,
 * .GIF or .PCX) is answered from the names already read. The catalogue is then sorted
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
#include <sys/stat.h>
#include <unistd.h>

enum { MaxEntries = 1000 };

struct Entry {
    char name[13];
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

static int compareNames(const void* a, const void* b) { return strcmp(*(char* const*)a, *(char* const*)b); }

static int compareEntries(const void* a, const void* b) {
    return memcmp(((const struct Entry*)a)->name, ((const struct Entry*)b)->name, 8);
}

static int endsWith(const char* upper, const char* ext) {
    const size_t n = strlen(upper), e = strlen(ext);
    return n > e && strcmp(upper + n - e, ext) == 0;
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

    /* Every name of the folder, upper-cased, for the companion look-ups. */
    size_t names = 0, capacity = 1024;
    char** upper = malloc(capacity * sizeof *upper);
    char** host = malloc(capacity * sizeof *host);
    DIR* dir = opendir(".");
    if (!dir || !upper || !host) fail(".");
    for (const struct dirent* entry; (entry = readdir(dir)) != NULL;) {
        if (names == capacity) {
            capacity *= 2;
            upper = realloc(upper, capacity * sizeof *upper);
            host = realloc(host, capacity * sizeof *host);
            if (!upper || !host) fail("realloc");
        }
        host[names] = strdup(entry->d_name);
        upper[names] = strdup(entry->d_name);
        if (!host[names] || !upper[names]) fail("strdup");
        for (char* c = upper[names]; *c; ++c) *c = (char)toupper((unsigned char)*c);
        ++names;
    }
    closedir(dir);

    for (size_t i = 0; i < names && count < MaxEntries; ++i) {
        if (!endsWith(upper[i], ".PUD") || strlen(upper[i]) > 12) continue;
        const int fd = open(host[i], O_RDONLY);
        if (fd < 0) fail(host[i]);
        struct stat st;
        if (fstat(fd, &st) != 0) fail(host[i]);
        if (S_ISDIR(st.st_mode)) {
            close(fd);
            continue;
        }
        struct Entry* e = &catalogue[count++];
        unsigned char head[128];
        const ssize_t headLength = pread(fd, head, sizeof head, 0);
        if (headLength <= 106) fail(host[i]);
        memcpy(e->description, head + 42, sizeof e->description);
        e->terrain = terrainOf(head, (size_t)headLength);
        close(fd);
        e->size = st.st_size;
        memset(e->name, ' ', sizeof e->name);
        memcpy(e->name, upper[i], strlen(upper[i]));
    }

    qsort(upper, names, sizeof *upper, compareNames);
    for (int i = 0; i < count; ++i) {
        char base[14], probe[32];
        const char* key = probe;
        memcpy(base, catalogue[i].name, 13);
        base[13] = 0;
        *strchr(base, '.') = 0;
        snprintf(probe, sizeof probe, "%s.TXT", base);
        catalogue[i].hasDescription = bsearch(&key, upper, names, sizeof *upper, compareNames) != NULL;
        static const char* const images[] = {"JPG", "GIF", "PCX"};
        for (int k = 0; k < 3 && !catalogue[i].hasImage; ++k) {
            snprintf(probe, sizeof probe, "%s.%s", base, images[k]);
            catalogue[i].hasImage = bsearch(&key, upper, names, sizeof *upper, compareNames) != NULL;
        }
    }
    qsort(catalogue, (size_t)count, sizeof *catalogue, compareEntries);
    return count > 0 ? 0 : 1;
}
