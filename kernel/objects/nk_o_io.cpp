// nk_o_io: the kernel object stream, printing and memory buffers. Every
// class body goes through three replaceable callbacks: text output, and read
// and write with the contracts of fread and fwrite. The default file
// callbacks store 4- and 8-byte items big-endian; memory buffers hold them
// in host order.
#include "src/zk_print.h"
#include "kernel/objects/nk_objects.h"
#include "kernel/objects/nk_o_int.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// Deepest nesting of objects in a stream; real models nest about ten deep.
enum { NK_MAX_READ_DEPTH = 200 };

// All three start null; until one is set, nk_printf prints nothing and the stream calls fail.
static NK_PRINT_FN print_fn;
static NK_READ_FN read_fn;
static NK_WRITE_FN write_fn;

// Null leaves the callback alone and just returns it, so the setters also serve as queries. The
// old callback comes back so that a temporary change can be undone.
NK_PRINT_FN nk_set_print_fn(NK_PRINT_FN fn)
{
    NK_PRINT_FN old = print_fn;
    if (fn)
        print_fn = fn;
    return old;
}

NK_READ_FN nk_set_read_fn(NK_READ_FN fn)
{
    NK_READ_FN old = read_fn;
    if (fn)
        read_fn = fn;
    return old;
}

NK_WRITE_FN nk_set_write_fn(NK_WRITE_FN fn)
{
    NK_WRITE_FN old = write_fn;
    if (fn)
        write_fn = fn;
    return old;
}

// The stream is big-endian; the host is little-endian.
static void reverse_copy(const unsigned char* src, unsigned char* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = src[n - 1 - i];
}

// Returns the number of whole items written, as fwrite does. The integer 1 lies in host memory as
// 01 00 00 00 and goes out as 00 00 00 01; sizes other than 4 and 8 pass unchanged.
size_t nk_io_write_swap(const void* buf, size_t size, size_t count, void* stream)
{
    if (size == 0 || !buf || count == 0)
        return 0;
    if (size != 4 && size != 8)
        return std::fwrite(buf, size, count, (FILE*)stream);
    const unsigned char* p = (const unsigned char*)buf;
    unsigned char item[8];
    for (size_t i = 0; i < count; ++i) {
        reverse_copy(p + i * size, item, size);
        if (std::fwrite(item, 1, size, (FILE*)stream) != size)
            return i;
    }
    return count;
}

size_t nk_io_read_swap(void* buf, size_t size, size_t count, void* stream)
{
    if (size == 0 || !buf || count == 0)
        return 0;
    if (size != 4 && size != 8)
        return std::fread(buf, size, count, (FILE*)stream);
    unsigned char* p = (unsigned char*)buf;
    unsigned char item[8];
    for (size_t i = 0; i < count; ++i) {
        // The item is complete before the caller's buffer is touched, so one cut short is not
        // counted and leaves its slot as it was.
        if (std::fread(item, 1, size, (FILE*)stream) != size)
            return i;
        reverse_copy(item, p + i * size, size);
    }
    return count;
}

int nk_io_print_console(const char* text)
{
    ConsolePrint("%s", text ? text : "");
    return 0;
}

// The value goes as one 4-byte item and not as four bytes, because the size tells the callback
// whether to swap.
int nk_io_put_i32(void* stream, int32_t v)
{
    return write_fn && write_fn(&v, 4, 1, stream) == 1 ? 0 : -1;
}

int nk_io_put_f64(void* stream, double v)
{
    return write_fn && write_fn(&v, 8, 1, stream) == 1 ? 0 : -1;
}

int nk_io_get_i32(void* stream, int32_t* v)
{
    return read_fn && read_fn(v, 4, 1, stream) == 1 ? 0 : -1;
}

int nk_io_get_f64(void* stream, double* v)
{
    return read_fn && read_fn(v, 8, 1, stream) == 1 ? 0 : -1;
}

int nk_io_put_u8(void* stream, unsigned char v)
{
    return write_fn && write_fn(&v, 1, 1, stream) == 1 ? 0 : -1;
}

int nk_io_get_u8(void* stream, unsigned char* v)
{
    return read_fn && read_fn(v, 1, 1, stream) == 1 ? 0 : -1;
}

void nk_printf(const char* format, ...)
{
    char text[1024];
    va_list ap;
    va_start(ap, format);
    // Longer output is cut to 1023 characters and the NUL.
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (print_fn)
        print_fn(text);
}

NK_HOOK_FN nk_set_app_hook(int id, NK_HOOK_FN fn)
{
    // Id 0 stands for no class. The hook sits in the class record and so serves the whole class.
    NK_CLASS_REC* r = id == 0 ? nullptr : nk_class_rec(id);
    if (!r)
        return nullptr;
    NK_HOOK_FN old = r->app_hook;
    if (fn)
        r->app_hook = fn;
    return old;
}

int nk_print(void* ob, int level)
{
    NK_CLASS_REC* r = ob ? nk_class_rec(((NK_OB*)ob)->rec) : nullptr;
    if (!r)
        return -1;
    nk_printf("CLASS: %s  (%X)\n", r->name ? r->name : "",
              (unsigned)(uintptr_t)ob);
    if (level == 0 || !r->print)
        return 0;
    return r->print(ob, level);
}

// Puts the class name with its NUL before the body, which is how nk_read knows what to create. -2
// means that the class has no stream form.
int nk_write(void* ob, void* stream)
{
    if (!ob || !stream || !write_fn)
        return -1;
    NK_CLASS_REC* r = nk_class_rec(((NK_OB*)ob)->rec);
    if (!r || !r->name || !r->write)
        return -1;
    // No half object in a stream: a class without a stream form writes
    // nothing at all.
    if (r->write == nk_ob_no_stream_write)
        return -2;
    const size_t len = std::strlen(r->name);
    // Names may have at most 98 characters: nk_read gives up after 99 without a NUL.
    if (len >= 99)
        return -1;
    if (write_fn(r->name, 1, len + 1, stream) != len + 1)
        return -1;
    return r->write(ob, stream);
}

void* nk_read(void* stream)
{
    if (!stream || !read_fn)
        return nullptr;
    // The name and its NUL take at most 100 bytes.
    char name[100];
    int n = 0;
    for (;;) {
        // Read singly, since the name's length is unknown and a longer read would take bytes from
        // the body.
        if (read_fn(name + n, 1, 1, stream) != 1)
            return nullptr;
        if (name[n] == '\0')
            break;
        if (++n == 99) {
            char last;
            read_fn(&last, 1, 1, stream);
            return nullptr;
        }
    }
    const int id = nk_class_id(name);
    if (id == 0)
        return nullptr;
    void* ob = nk_new(id);
    if (!ob)
        return nullptr;
    // Containers read their members through nk_read: a crafted stream of
    // lists inside lists must not exhaust the stack.
    static int depth;
    NK_CLASS_REC* r = nk_class_rec(id);
    int rc = -1;
    // depth counts the class readers now running. At 200 the next reader is not entered, rc stays
    // -1 and the new object is freed.
    if (r->read && depth < NK_MAX_READ_DEPTH) {
        ++depth;
        rc = r->read(stream, ob);
        --depth;
    }
    if (rc != 0) {
        // A class reader that fails leaves its object to be freed here, so it must not free it
        // itself.
        nk_free(&ob);
        return nullptr;
    }
    return ob;
}

// State of one nk_write_mem or nk_read_mem call.
static struct {
    unsigned char* data;
    // While writing, cursor is data + used and the block's size is used + room.
    unsigned char* cursor;
    size_t used;
    size_t room;
    size_t total;
    bool failed;
} mem;

static size_t round_1024(size_t n)
{
    // 1 gives 1024, 1024 stays and 1025 gives 2048.
    return (n + 1023) / 1024 * 1024;
}

static size_t count_cb(const void*, size_t size, size_t count, void*)
{
    mem.total += size * count;
    return count;
}

static size_t copy_cb(const void* buf, size_t size, size_t count, void*)
{
    const size_t need = size * count;
    // True only if the second pass writes more than the first one counted.
    if (need > mem.room) {
        const size_t grown = round_1024(mem.used + need);
        unsigned char* block = (unsigned char*)nk_mem_alloc(grown);
        if (!block) {
            mem.failed = true;
            return 0;
        }
        if (mem.used)
            std::memcpy(block, mem.data, mem.used);
        void* old = mem.data;
        nk_mem_free(&old, mem.used + mem.room);
        mem.data = block;
        mem.cursor = block + mem.used;
        mem.room = grown - mem.used;
    }
    if (need)
        std::memcpy(mem.cursor, buf, need);
    mem.cursor += need;
    mem.used += need;
    mem.room -= need;
    return count;
}

// Writes the object twice: the first pass only counts bytes, the second copies them into a block
// of that size, rounded up. The default callbacks are bypassed, so nothing is swapped. Null means
// failure; the caller frees the result with nk_mem_buf_free.
NK_MEM_BUF* nk_write_mem(void* ob)
{
    NK_WRITE_FN saved = write_fn;
    mem = {};
    static char dummy;
    write_fn = count_cb;
    // nk_write refuses a null stream, so it gets the address of dummy, which the memory callbacks
    // ignore.
    int rc = nk_write(ob, &dummy);
    NK_MEM_BUF* out = nullptr;
    // A buffer's length is 32-bit: bigger objects cannot be held.
    if (rc == 0 && mem.total > 0 && mem.total <= 0x7FFFFFFF) {
        const size_t size = round_1024(mem.total);
        mem.data = (unsigned char*)nk_mem_alloc(size);
        if (mem.data) {
            mem.cursor = mem.data;
            mem.room = size;
            write_fn = copy_cb;
            rc = nk_write(ob, &dummy);
            if (rc == 0 && !mem.failed && mem.used <= 0x7FFFFFFF) {
                out = (NK_MEM_BUF*)nk_mem_alloc(sizeof(NK_MEM_BUF));
                if (out) {
                    out->length = (int32_t)mem.used;
                    out->bytes = mem.data;
                    // The buffer owns the block now; the release below must not see it.
                    mem.data = nullptr;
                }
            }
            void* left = mem.data;
            nk_mem_free(&left, mem.used + mem.room);
        }
    }
    write_fn = saved;
    mem = {};
    return out;
}

static size_t mem_read_cb(void* buf, size_t size, size_t count, void*)
{
    const size_t need = size * count;
    // All or nothing: a request past the end copies no bytes and does not move the cursor.
    if (need == 0 || !buf || need > mem.room)
        return 0;
    std::memcpy(buf, mem.cursor, need);
    mem.cursor += need;
    mem.room -= need;
    return count;
}

// Reads one object and ignores bytes after it. buf stays the caller's.
void* nk_read_mem(const NK_MEM_BUF* buf)
{
    if (!buf || buf->length <= 0 || !buf->bytes)
        return nullptr;
    NK_READ_FN saved = read_fn;
    mem = {};
    mem.cursor = buf->bytes;
    mem.room = (size_t)buf->length;
    read_fn = mem_read_cb;
    static char dummy;
    void* ob = nk_read(&dummy);
    read_fn = saved;
    mem = {};
    return ob;
}

void nk_mem_buf_free(NK_MEM_BUF** buf)
{
    if (!buf || !*buf)
        return;
    void* data = (*buf)->bytes;
    nk_mem_free(&data, (size_t)(*buf)->length);
    nk_mem_free((void**)buf, sizeof(NK_MEM_BUF));
}
