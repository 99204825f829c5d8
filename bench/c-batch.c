/* c-batch: the conversion as plain C on one thread a core, for bench/compare:
 * about the least that decoding the bitmaps, painting, encoding and writing the
 * files can take, nothing synced.
 *
 *     c-batch COMMANDS TEMPLATE DEST SKIN_FOLDER...
 *
 * COMMANDS is the import file as `bench/impfile.py IMPORT_FILE` lists it: one
 * command a line, "R NAME", "W BITMAP WIDTH HEIGHT" or
 * "Z BITMAP SX SY WIDTH HEIGHT DX DY". Each skin folder's files are read under
 * the names written (no lookup without regard to case), and only 24-bit
 * uncompressed bitmaps are decoded, as the demo skin has them: anything else
 * stops the run with a message. A file that is missing leaves bitmap 2 as it
 * was, as trelvane-cli does. Writes in DEST, for each skin, what trelvane-cli
 * writes: NAME.skin (the template with its fourth line naming the bitmaps) and
 * NAME_a.bmp and NAME_b.bmp, of the same bytes.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* trelvane's bitmaps state this many pixels a metre. */
enum { kDotsPerMeter = 3937, kMaxSide = 16384, kHeaderBytes = 54 };

/* Rows top-down, three bytes a pixel (blue, green, red), no padding. */
struct image {
    int width, height;
    unsigned char *pixels;
};

/* The letter decides which fields hold a value: R sets only the name, W the bitmap and v[0] and
   v[1], Z the bitmap and all of v, in the order SX SY WIDTH HEIGHT DX DY. */
struct command {
    char letter;
    int bitmap;
    int v[6];
    char *name;
};

/* Everything from here to skin_count is set by main() before the first thread starts and only read
   afterwards, so the workers share it without a lock. They change next_skin alone, which is
   atomic. */
static struct command *commands;
static size_t command_count;
static char **template_lines;
static size_t template_count;
static const char *dest;
static char **skins;
static int skin_count;
static atomic_int next_skin;

/* Indexed by bitmap number: the colour a bitmap starts with, and the colour of the area it gains
   when a W command enlarges it. */
static const unsigned char kStart[2][3] = {{0, 0, 255}, {0, 255, 255}}; /* blue, green, red */
static const int kStartSize[2][2] = {{275, 348}, {275, 116}};

/* Ends the whole process from whichever thread calls it; files written by then stay. The system's
   reason is added whenever errno is not 0. */
static void fail(const char *what, const char *path)
{
    fprintf(stderr, "c-batch: %s: %s%s%s\n", path, what, errno ? ": " : "", errno ? strerror(errno) : "");
    exit(1);
}

static void *allocate(size_t bytes)
{
    /* malloc(0) may return NULL, which would pass for a lack of memory, so an empty file still
       asks for one byte. */
    void *p = malloc(bytes ? bytes : 1);
    if (!p) {
        fprintf(stderr, "c-batch: out of memory\n");
        exit(1);
    }
    return p;
}

/* The whole file, or NULL (errno set) when it cannot be opened. */
static unsigned char *read_file(const char *path, size_t *size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return NULL;
    struct stat st;
    if (fstat(fd, &st) != 0)
        fail("cannot be read", path);
    unsigned char *bytes = allocate((size_t)st.st_size);
    size_t got = 0;
    while (got < (size_t)st.st_size) {
        ssize_t n = read(fd, bytes + got, (size_t)st.st_size - got);
        /* A read may return less than asked, so the loop goes on from what it got. A 0 before the
           stated size, as when the file has been shortened meanwhile, must stop the run or the
           loop would never end. */
        if (n <= 0)
            fail("cannot be read", path);
        got += (size_t)n;
    }
    close(fd);
    *size = got;
    return bytes;
}

static uint32_t le32(const unsigned char *p)
{
    /* Built byte by byte, so neither alignment nor the machine's byte order matters. The casts
       come before the shifts because a byte of 128 or more, shifted by 24, would not fit an int. */
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void put32(unsigned char *p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
    p[2] = (unsigned char)(v >> 16);
    p[3] = (unsigned char)(v >> 24);
}

static void decode(const unsigned char *b, size_t size, const char *path, struct image *out)
{
    /* The failures below concern the file's contents, so an errno left by an earlier call must not
       end up in their message. */
    errno = 0;
    /* The size test has to come first: the others read as far as byte 33. */
    if (size < kHeaderBytes || b[0] != 'B' || b[1] != 'M' || le32(b + 14) < 40
        || (b[28] | b[29] << 8) != 24 || le32(b + 30) != 0)
        fail("not a 24-bit uncompressed bitmap", path);
    int32_t width = (int32_t)le32(b + 18), height = (int32_t)le32(b + 22);
    /* A negative height marks rows stored from the top down. */
    int top_down = height < 0;
    if (top_down)
        height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        fail("a side outside 1 to 16384", path);
    /* Stored rows are padded to a multiple of four bytes: 275 pixels take 825 bytes, stored as
       828. */
    size_t row = (size_t)width * 3, stride = (row + 3) & ~(size_t)3;
    uint32_t offset = le32(b + 10);
    /* Testing the offset first keeps the subtraction from wrapping. The last row must be there
       with its padding too. */
    if (offset > size || (size - offset) / stride < (size_t)height)
        fail("truncated", path);
    out->width = width;
    out->height = height;
    out->pixels = allocate(row * (size_t)height);
    for (int y = 0; y < height; ++y) {
        size_t from = offset + stride * (size_t)(top_down ? y : height - 1 - y);
        memcpy(out->pixels + row * (size_t)y, b + from, row);
    }
}

/* Sets new pixels without freeing the old ones, so it is for an image that owns none yet; resize()
   therefore fills a separate one. */
static void fill(struct image *image, int width, int height, const unsigned char colour[3])
{
    image->width = width;
    image->height = height;
    size_t n = (size_t)width * (size_t)height;
    image->pixels = allocate(n * 3);
    for (size_t i = 0; i < n; ++i)
        memcpy(image->pixels + i * 3, colour, 3);
}

static void resize(struct image *image, int width, int height, const unsigned char colour[3])
{
    /* Each side is judged alone, and one out of range keeps its present value: 0 by 400 asked of a
       275 by 348 bitmap gives 275 by 400. */
    if (width < 1 || width > kMaxSide)
        width = image->width;
    if (height < 1 || height > kMaxSide)
        height = image->height;
    if (width == image->width && height == image->height)
        return;
    struct image next;
    fill(&next, width, height, colour);
    /* The part common to both sizes stays at the top left: going from 275 by 348 to 300 by 100
       copies 100 rows of 825 bytes, and the 25 new columns keep the fill colour. */
    int rows = height < image->height ? height : image->height;
    size_t bytes = (size_t)(width < image->width ? width : image->width) * 3;
    for (int y = 0; y < rows; ++y)
        memcpy(next.pixels + (size_t)y * (size_t)width * 3,
               image->pixels + (size_t)y * (size_t)image->width * 3, bytes);
    free(image->pixels);
    *image = next;
}

/* Copies the rectangle, clipped to the source and then to the target (places
 * and sizes are not negative). */
static void paint(struct image *to, const struct image *from, const int v[6])
{
    int sx = v[0], sy = v[1], w = v[2], h = v[3], dx = v[4], dy = v[5];
    /* With a source 275 wide, sx 270 and w 23, 5 columns are left. A start beyond the edge makes
       the size zero or negative, which must return before the casts to size_t below. */
    if (w > from->width - sx)
        w = from->width - sx;
    if (h > from->height - sy)
        h = from->height - sy;
    if (w > to->width - dx)
        w = to->width - dx;
    if (h > to->height - dy)
        h = to->height - dy;
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        memcpy(to->pixels + ((size_t)(dy + y) * (size_t)to->width + (size_t)dx) * 3,
               from->pixels + ((size_t)(sy + y) * (size_t)from->width + (size_t)sx) * 3,
               (size_t)w * 3);
}

static void write_file(const char *path, const void *bytes, size_t size)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fail("cannot be written", path);
    const unsigned char *p = bytes;
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        /* A write may take only part of the bytes; the rest goes out in the next pass. */
        if (n <= 0)
            fail("cannot be written", path);
        p += n;
        size -= (size_t)n;
    }
    /* Some file systems report a failed write only on closing. */
    if (close(fd) != 0)
        fail("cannot be written", path);
}

/* 24-bit rows bottom-up, the header's fields as trelvane's writer sets them. */
static void encode(const struct image *image, const char *path)
{
    size_t row = (size_t)image->width * 3, stride = (row + 3) & ~(size_t)3;
    size_t data = stride * (size_t)image->height, size = kHeaderBytes + data;
    /* The zeroed memory supplies the row padding and the header fields not set below. A 275 by 348
       bitmap has 348 rows of 828 bytes, 288144 in all, and 288198 with the header. */
    unsigned char *b = calloc(1, size);
    if (!b)
        fail("out of memory for", path);
    b[0] = 'B';
    b[1] = 'M';
    put32(b + 2, (uint32_t)size);
    put32(b + 10, kHeaderBytes);
    put32(b + 14, 40);
    put32(b + 18, (uint32_t)image->width);
    put32(b + 22, (uint32_t)image->height);
    b[26] = 1;
    b[28] = 24;
    put32(b + 34, (uint32_t)data);
    put32(b + 38, kDotsPerMeter);
    put32(b + 42, kDotsPerMeter);
    for (int y = 0; y < image->height; ++y)
        memcpy(b + kHeaderBytes + stride * (size_t)(image->height - 1 - y),
               image->pixels + row * (size_t)y, row);
    write_file(path, b, size);
    free(b);
}

static char *joined(const char *a, const char *b, const char *c)
{
    /* The caller frees the result. */
    size_t n = strlen(a) + strlen(b) + strlen(c) + 1;
    char *s = allocate(n);
    snprintf(s, n, "%s%s%s", a, b, c);
    return s;
}

static void convert(const char *skin)
{
    /* NULL pixels mean that no file has been loaded yet; Z commands are passed over until one is. */
    struct image bitmaps[2], source = {0, 0, NULL};
    for (int i = 0; i < 2; ++i)
        fill(&bitmaps[i], kStartSize[i][0], kStartSize[i][1], kStart[i]);
    for (size_t i = 0; i < command_count; ++i) {
        const struct command *c = &commands[i];
        if (c->letter == 'R') {
            char *path = joined(skin, "/", c->name);
            size_t size = 0;
            unsigned char *bytes = read_file(path, &size);
            if (bytes) {
                /* decode() overwrites the pointer, so the previous bitmap has to be freed first. */
                free(source.pixels);
                decode(bytes, size, path, &source);
                free(bytes);
            } else if (errno != ENOENT) {
                /* Only a file that does not exist is passed over; one that cannot be opened for
                   another reason ends the run. */
                fail("cannot be read", path);
            }
            free(path);
        } else if (c->letter == 'W') {
            resize(&bitmaps[c->bitmap], c->v[0], c->v[1], kStart[c->bitmap]);
        } else if (source.pixels) {
            paint(&bitmaps[c->bitmap], &source, c->v);
        }
    }
    free(source.pixels);

    /* The last part of the path names the output: skins/Ironbark gives Ironbark. This expects no
       slash at the end. */
    const char *slash = strrchr(skin, '/');
    const char *name = slash ? slash + 1 : skin;
    char *base = joined(dest, "/", name);
    char *a = joined(base, "_a.bmp", ""), *b = joined(base, "_b.bmp", "");
    encode(&bitmaps[0], a);
    encode(&bitmaps[1], b);
    free(bitmaps[0].pixels);
    free(bitmaps[1].pixels);

    char *line = joined(name, "_a.bmp,", name);
    char *names = joined(line, "_b.bmp", "");
    /* Must count just what the loop below copies: each line and two bytes for its CR LF. Index 3
       is the fourth line; a shorter template gets no line of names. */
    size_t size = 0;
    for (size_t i = 0; i < template_count; ++i)
        size += strlen(i == 3 ? names : template_lines[i]) + 2;
    char *text = allocate(size + 1), *p = text;
    for (size_t i = 0; i < template_count; ++i) {
        const char *l = i == 3 ? names : template_lines[i];
        size_t n = strlen(l);
        memcpy(p, l, n);
        memcpy(p + n, "\r\n", 2);
        p += n + 2;
    }
    char *skin_file = joined(base, ".skin", "");
    write_file(skin_file, text, size);
    free(skin_file);
    free(text);
    free(names);
    free(line);
    free(a);
    free(b);
    free(base);
}

static void *worker(void *unused)
{
    (void)unused;
    for (;;) {
        /* The addition returns the old value, so no two workers get the same skin. Each worker
           overshoots once before it stops: 3 skins and 2 threads leave the counter at 5. */
        int i = atomic_fetch_add(&next_skin, 1);
        if (i >= skin_count)
            return NULL;
        convert(skins[i]);
    }
}

/* The file's lines without their ends (LF, or CR LF). */
static char **lines_of(const char *path, size_t *count)
{
    size_t size = 0;
    unsigned char *bytes = read_file(path, &size);
    if (!bytes)
        fail("cannot be read", path);
    /* There is at most one line per byte, plus a last one without LF. */
    char **lines = allocate(sizeof *lines * (size + 1));
    size_t n = 0, start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && bytes[i] != '\n')
            continue;
        /* Text after the last LF counts as a line, but an LF at the very end opens no empty one:
           "a" LF "b" gives two lines, "a" LF gives one. */
        if (i == size && start == size)
            break;
        size_t end = i;
        if (i < size && end > start && bytes[end - 1] == '\r')
            --end;
        lines[n] = allocate(end - start + 1);
        memcpy(lines[n], bytes + start, end - start);
        lines[n][end - start] = '\0';
        ++n;
        start = i + 1;
    }
    free(bytes);
    *count = n;
    return lines;
}

static void read_commands(const char *path)
{
    char **lines = lines_of(path, &command_count);
    commands = allocate(sizeof *commands * (command_count + 1));
    for (size_t i = 0; i < command_count; ++i) {
        struct command *c = &commands[i];
        const char *l = lines[i];
        c->letter = l[0];
        c->name = NULL;
        int ok = 0;
        if (l[0] == 'R' && l[1] == ' ') {
            /* The name is the whole rest of the line, spaces included. It is copied because the
               line is freed below. */
            c->name = strdup(l + 2);
            ok = c->name != NULL;
        } else if (l[0] == 'W') {
            ok = sscanf(l + 1, "%d %d %d", &c->bitmap, &c->v[0], &c->v[1]) == 3;
        } else if (l[0] == 'Z') {
            ok = sscanf(l + 1, "%d %d %d %d %d %d %d", &c->bitmap, &c->v[0], &c->v[1], &c->v[2],
                        &c->v[3], &c->v[4], &c->v[5]) == 7;
            /* paint() clips only at the right and bottom edges, so negative numbers have to be
               refused here. */
            for (int k = 0; k < 6; ++k)
                ok = ok && c->v[k] >= 0;
        }
        /* An R command leaves bitmap unset, so its letter is tested first. For the others
           convert() uses the number as an index into two bitmaps. An empty line is refused as
           well. */
        if (!ok || (c->letter != 'R' && c->bitmap != 0 && c->bitmap != 1)) {
            errno = 0;
            fail("a line is not a command of bench/impfile.py", path);
        }
        free(lines[i]);
    }
    free(lines);
}

int main(int argc, char **argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: c-batch COMMANDS TEMPLATE DEST SKIN_FOLDER...\n");
        return 2;
    }
    read_commands(argv[1]);
    template_lines = lines_of(argv[2], &template_count);
    dest = argv[3];
    skins = argv + 4;
    skin_count = argc - 4;

    cpu_set_t set;
    /* Counts the cores this process may run on, not those of the machine; one thread if that
       cannot be learnt. */
    int threads = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    if (threads > skin_count)
        threads = skin_count;
    pthread_t *ids = allocate(sizeof *ids * (size_t)threads);
    for (int i = 0; i < threads; ++i)
        if (pthread_create(&ids[i], NULL, worker, NULL) != 0) {
            fprintf(stderr, "c-batch: cannot start a thread\n");
            return 1;
        }
    /* Returning from main() ends the process, so every worker must have finished its skins first. */
    for (int i = 0; i < threads; ++i)
        pthread_join(ids[i], NULL);
    free(ids);
    return 0;
}
