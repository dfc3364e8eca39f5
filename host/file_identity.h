/* What a path names, one rule for the plug-ins, the simulated host and
 * h33host: the kind of file, its identity (device and file number) and its
 * size; and the size and offset of the file an open stream reads.  Paths
 * are the host's narrow texts: on Windows bytes in the ANSI code page,
 * which reach the system through its ...A functions; elsewhere the
 * system's own bytes.  Compiled into each image that asks
 * (host/file_identity.cpp). */
#ifndef H33_FILE_IDENTITY_H
#define H33_FILE_IDENTITY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

/* What a path names, through symbolic links. */
constexpr int path_missing = 0; /* nothing: no such name or folder, or a link to nothing */
constexpr int path_regular = 1; /* a regular file */
constexpr int path_other = 2;   /* a folder, FIFO, device or socket, or a kind not found out */

/* A file as the system knows it. */
struct file_identity {
    int kind;           /* path_missing, path_regular or path_other */
    int known;          /* 1 when device and number are known: every existing file (on
                         * Windows a file or folder on a disk), 0 otherwise */
    uint64_t device;    /* the device (the volume's serial number on Windows) */
    uint64_t number;    /* the file number on that device (inode; file index) */
    int64_t size_bytes; /* regular files: the size; -1 otherwise */
};

/* The identity of what `path` names, through symbolic links. */
file_identity identity_of_path(const char *path);

/* 1 when a and b are one file: both known, equal device and equal file
 * number (two file systems hand out the same numbers); else 0. */
int same_file(const file_identity &a, const file_identity &b);

/* identity_of_path(path).kind. */
int path_kind(const char *path);
/* same_file of the two paths' identities: 1 when both name one existing
 * file, whatever the spelling or links. */
int names_same_file(const char *path, const char *other_path);

/* The file a path leads to, into target[capacity]: the path itself, or the
 * end of its chain of symbolic links (a relative link read from the folder
 * of the link), so that a dangling link stands for the new name that
 * writing through it creates.  0, or -1 for a loop, a link that cannot be
 * read or a path that does not fit (never cut).  On Windows the path
 * itself: the system follows its own links. */
int end_of_links(const char *path, char *target, size_t capacity);

/* 1 when both paths, each through its chain of symbolic links, end at one
 * existing file, or at one new name (on Windows without regard to case) in
 * one existing folder; else 0 (also for a path of more than 4 095
 * characters, which no caller opens). */
int names_same_destination(const char *path, const char *other_path);

/* Where the last name of `path` starts: after its last separator ('/';
 * on Windows also '\' and the ':' of a drive), 0 when it has none. */
size_t file_name_offset(const char *path);

/* The size of the file an open stream reads and the system's offset in it
 * (what has been read from it), bytes; -1 unknown. */
int64_t stream_file_size(FILE *file);
int64_t stream_file_offset(FILE *file);

#endif
