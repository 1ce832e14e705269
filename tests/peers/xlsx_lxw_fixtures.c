/* Writes the workbooks of one writer (libxlsxwriter) for the import tests:
 *   xlsx_lxw_fixtures OUT_DIR          the test workbooks, lx_*.xlsx
 *   xlsx_lxw_fixtures OUT_DIR bench    lx_bench.xlsx (4368 x 60 mixed cells) and
 *                                      lx_bench1000.xlsx (1000 x 50)
 * This writer stores plain numbers untyped, strings shared and solid fills as fgColor. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xlsxwriter.h>

/* Holds the path of the workbook opened last, so close_book can name it in its error. open_book
   overwrites it, so each book must be closed before the next is opened. */
static char path[4096];
/* Set by main from the first argument before any book is opened. */
static const char *out_dir;

/* Any failure to create the workbook ends the program with status 1. A path longer than the buffer
   is cut short by snprintf. */
static lxw_workbook *open_book(const char *name)
{
    snprintf(path, sizeof path, "%s/%s", out_dir, name);
    lxw_workbook *wb = workbook_new(path);
    if (!wb) {
        fprintf(stderr, "cannot create %s\n", path);
        exit(1);
    }
    return wb;
}

/* workbook_close both writes the file and releases the workbook, so wb must not be used
   afterwards. */
static void close_book(lxw_workbook *wb)
{
    if (workbook_close(wb) != LXW_NO_ERROR) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(1);
    }
}

/* Two rows of number, number, text. The same text appears twice, so it is stored once as a shared
   string. */
static void basic(void)
{
    lxw_workbook *wb = open_book("lx_basic.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Data");
    worksheet_write_number(ws, 0, 0, 2.5, NULL);
    worksheet_write_number(ws, 0, 1, 2.12345, NULL);
    worksheet_write_string(ws, 0, 2, "text", NULL);
    worksheet_write_number(ws, 1, 0, 3.14159, NULL);
    worksheet_write_number(ws, 1, 1, 12, NULL);
    worksheet_write_string(ws, 1, 2, "text", NULL);
    close_book(wb);
}

static void values(void)
{
    lxw_workbook *wb = open_book("lx_values.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Values");
    /* Mixes halves, long fractions, an integer, a negative, a tiny and a large value, written
       without format as plain numbers. */
    const double numbers[] = {2.5, 2.12345, 3.14159, 3.5, 12, -1.2345, 0.125, 1e-7, 123456789.987654};
    for (int i = 0; i < (int)(sizeof numbers / sizeof numbers[0]); ++i)
        worksheet_write_number(ws, 0, (lxw_col_t)i, numbers[i], NULL);

    /* One format per number-format case: a custom date, built-in index 14, elapsed hours, clock
       time, date with time, a quoted literal suffix, and "General". */
    lxw_format *iso = workbook_add_format(wb);
    format_set_num_format(iso, "yyyy-mm-dd");
    lxw_format *builtin14 = workbook_add_format(wb);
    format_set_num_format_index(builtin14, 14);
    lxw_format *hours = workbook_add_format(wb);
    format_set_num_format(hours, "[h]:mm");
    lxw_format *clock = workbook_add_format(wb);
    format_set_num_format(clock, "hh:mm:ss");
    lxw_format *stamp = workbook_add_format(wb);
    format_set_num_format(stamp, "yyyy-mm-dd hh:mm:ss");
    lxw_format *quoted = workbook_add_format(wb);
    format_set_num_format(quoted, "0.00\" days\"");
    lxw_format *general = workbook_add_format(wb);
    format_set_num_format(general, "General");
    /* The same serial 45000 is written under a date format, under "General" and under the quoted
       format, so only the format decides how it reads. */
    worksheet_write_number(ws, 1, 0, 45000, iso);
    worksheet_write_number(ws, 1, 1, 45000.5, builtin14);
    worksheet_write_number(ws, 1, 2, 1.5, hours);
    worksheet_write_number(ws, 1, 3, 0.75, clock);
    worksheet_write_number(ws, 1, 4, 45000.7083333333, stamp);
    worksheet_write_number(ws, 1, 5, 45000, general);
    worksheet_write_number(ws, 1, 6, 45000, quoted);
    /* Small and negative serials under the date format. */
    worksheet_write_number(ws, 1, 7, 59, iso);
    worksheet_write_number(ws, 1, 8, 61, iso);
    worksheet_write_number(ws, 1, 9, -5, iso);

    /* True and false booleans. */
    worksheet_write_boolean(ws, 2, 0, 1, NULL);
    worksheet_write_boolean(ws, 2, 1, 0, NULL);
    /* Formulas are stored with their cached results, 2 and "ab". */
    worksheet_write_formula_num(ws, 2, 2, "=1+1", NULL, 2);
    worksheet_write_formula_str(ws, 2, 3, "=\"a\"&\"b\"", NULL, "ab");
    /* Leading and trailing spaces must survive the round trip. */
    worksheet_write_string(ws, 2, 4, "  spaced  ", NULL);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    /* Rich-text runs, one plain and one bold; the run array must end with NULL. */
    lxw_rich_string_tuple f1 = {.format = NULL, .string = "plain "};
    lxw_rich_string_tuple f2 = {.format = bold, .string = "bold"};
    lxw_rich_string_tuple *runs[] = {&f1, &f2, NULL};
    worksheet_write_rich_string(ws, 2, 5, runs, NULL);
    close_book(wb);
}

static void styles(void)
{
    lxw_workbook *wb = open_book("lx_styles.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Styles");
    /* A solid fill stored through the foreground colour, as this writer does. */
    lxw_format *solid = workbook_add_format(wb);
    format_set_pattern(solid, LXW_PATTERN_SOLID);
    format_set_fg_color(solid, 0xFF0000);
    lxw_format *bgonly = workbook_add_format(wb);
    format_set_bg_color(bgonly, 0x00FF00);
    /* A patterned fill carrying both colours. */
    lxw_format *gray = workbook_add_format(wb);
    format_set_pattern(gray, LXW_PATTERN_MEDIUM_GRAY);
    format_set_fg_color(gray, 0x112233);
    format_set_bg_color(gray, 0x445566);
    worksheet_write_string(ws, 0, 0, "solid", solid);
    worksheet_write_string(ws, 0, 1, "bg", bgonly);
    worksheet_write_string(ws, 0, 2, "gray", gray);
    worksheet_write_string(ws, 0, 3, "none", NULL);
    lxw_format *blank = workbook_add_format(wb);
    format_set_pattern(blank, LXW_PATTERN_SOLID);
    format_set_fg_color(blank, 0x0000FF);
    /* A blank cell is stored only because it carries a format. */
    worksheet_write_blank(ws, 0, 4, blank);

    const uint8_t hs[] = {LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT, LXW_ALIGN_FILL,
                          LXW_ALIGN_JUSTIFY, LXW_ALIGN_CENTER_ACROSS, LXW_ALIGN_DISTRIBUTED};
    const uint8_t vs[] = {LXW_ALIGN_VERTICAL_TOP, LXW_ALIGN_VERTICAL_CENTER,
                          LXW_ALIGN_VERTICAL_BOTTOM, LXW_ALIGN_VERTICAL_JUSTIFY,
                          LXW_ALIGN_VERTICAL_DISTRIBUTED};
    /* A 7 x 5 grid with one format per horizontal and vertical pair. The cell value is h * 10 + v;
       for example, centre (1) with bottom (2) sits at row 3, column 1 and holds 12. */
    for (int h = 0; h < 7; ++h)
        for (int v = 0; v < 5; ++v) {
            lxw_format *f = workbook_add_format(wb);
            format_set_align(f, hs[h]);
            format_set_align(f, vs[v]);
            worksheet_write_number(ws, (lxw_row_t)(1 + v), (lxw_col_t)h, h * 10 + v, f);
        }
    /* Horizontal alignment alone, with no vertical setting. */
    lxw_format *honly = workbook_add_format(wb);
    format_set_align(honly, LXW_ALIGN_RIGHT);
    worksheet_write_string(ws, 6, 0, "right only", honly);
    close_book(wb);
}

static void merges(void)
{
    lxw_workbook *wb = open_book("lx_merge.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Merged");
    lxw_format *fill = workbook_add_format(wb);
    format_set_pattern(fill, LXW_PATTERN_SOLID);
    format_set_fg_color(fill, 0xFFFF00);
    format_set_align(fill, LXW_ALIGN_CENTER);
    format_set_align(fill, LXW_ALIGN_VERTICAL_CENTER);
    /* The merge text goes to the top-left cell, with the rest of the range empty. */
    worksheet_merge_range(ws, 0, 0, 1, 1, "A1:B2", fill);
    worksheet_merge_range(ws, 2, 2, 2, 3, "C3:D3", NULL);
    worksheet_merge_range(ws, 3, 0, 5, 0, "A4:A6", fill);
    /* A lone value at E6, outside every merged range. */
    worksheet_write_number(ws, 5, 4, 1, NULL);
    close_book(wb);
}

static void wide(void)
{
    lxw_workbook *wb = open_book("lx_wide.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Wide");
    /* Values 0 to 99 across columns A to CV. */
    for (int c = 0; c < 100; ++c)
        worksheet_write_number(ws, 0, (lxw_col_t)c, c, NULL);
    close_book(wb);
}

static void tall(void)
{
    lxw_workbook *wb = open_book("lx_tall.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Tall");
    for (int r = 0; r < 5000; ++r)
        worksheet_write_number(ws, (lxw_row_t)r, 0, r, NULL);
    /* With a format the writer stores every cell of a merged range. */
    lxw_format *f = workbook_add_format(wb);
    format_set_align(f, LXW_ALIGN_CENTER);
    /* The merges span 1-based rows 4361 to 4376 and 4381 to 4382, in columns B and C. */
    worksheet_merge_range(ws, 4360, 1, 4375, 2, "crossing", f);
    worksheet_merge_range(ws, 4380, 1, 4381, 2, "below", f);
    close_book(wb);
}

static void stray(void)
{
    lxw_workbook *wb = open_book("lx_stray.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Stray");
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            worksheet_write_number(ws, (lxw_row_t)r, (lxw_col_t)c, r * 3 + c, NULL);
    lxw_format *f = workbook_add_format(wb);
    format_set_pattern(f, LXW_PATTERN_SOLID);
    format_set_fg_color(f, 0x00FFFF);
    /* A formatted blank at XFD1048576, far from the 2 x 3 data block. */
    worksheet_write_blank(ws, 1048575, 16383, f);
    close_book(wb);
}

/* Two values at opposite corners of the largest worksheet: A1 and XFD1048576. */
static void corner(void)
{
    lxw_workbook *wb = open_book("lx_corner.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Corner");
    worksheet_write_string(ws, 0, 0, "first", NULL);
    worksheet_write_string(ws, 1048575, 16383, "last", NULL);
    close_book(wb);
}

static void two(void)
{
    /* Sheet order matters: "First" holds text and "Second" holds two numbers on a diagonal. */
    lxw_workbook *wb = open_book("lx_two.xlsx");
    lxw_worksheet *a = workbook_add_worksheet(wb, "First");
    lxw_worksheet *b = workbook_add_worksheet(wb, "Second");
    worksheet_write_string(a, 0, 0, "one", NULL);
    worksheet_write_number(b, 0, 0, 2, NULL);
    worksheet_write_number(b, 1, 1, 3, NULL);
    close_book(wb);
}

static void bench(void)
{
    lxw_workbook *wb = open_book("lx_bench.xlsx");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Bench");
    /* Four solid fills (red, green, blue, yellow), shared by all filled cells of the sheet. */
    lxw_format *fills[4];
    const lxw_color_t colors[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
    for (int i = 0; i < 4; ++i) {
        fills[i] = workbook_add_format(wb);
        format_set_pattern(fills[i], LXW_PATTERN_SOLID);
        format_set_fg_color(fills[i], colors[i]);
    }
    char text[32];
    for (int r = 0; r < 4368; ++r)
        for (int c = 0; c < 60; ++c) {
            /* Every cell with (r + c) % 5 == 0 gets fill (r + c) % 4; for example, r = 2, c = 3
               gives 5, which is filled green (index 1). */
            lxw_format *f = (r + c) % 5 == 0 ? fills[(r + c) % 4] : NULL;
            if (c % 3 == 0) {
                /* Every third column holds text from only 997 distinct values, so shared strings
                   repeat; for example, r = 1, c = 3 gives "s10". */
                snprintf(text, sizeof text, "s%d", (r * 7 + c) % 997);
                worksheet_write_string(ws, (lxw_row_t)r, (lxw_col_t)c, text, f);
            } else {
                worksheet_write_number(ws, (lxw_row_t)r, (lxw_col_t)c, r * 0.125 + c * 1.0001, f);
            }
        }
    close_book(wb);

    /* 1000 x 50: texts, numbers and some fills, as an ordinary sheet. */
    wb = open_book("lx_bench1000.xlsx");
    ws = workbook_add_worksheet(wb, "Bench");
    /* Formats belong to the workbook they were added to, so the fills are created again for the
       new book. */
    for (int i = 0; i < 4; ++i) {
        fills[i] = workbook_add_format(wb);
        format_set_pattern(fills[i], LXW_PATTERN_SOLID);
        format_set_fg_color(fills[i], colors[i]);
    }
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 50; ++c) {
            /* Here cells with (r + c) % 7 == 0 are filled; for example, r = 3, c = 4 gives fill 3,
               yellow. */
            lxw_format *f = (r + c) % 7 == 0 ? fills[(r + c) % 4] : NULL;
            if (c % 2 == 0) {
                snprintf(text, sizeof text, "t%d", (r * 11 + c) % 499);
                worksheet_write_string(ws, (lxw_row_t)r, (lxw_col_t)c, text, f);
            } else {
                worksheet_write_number(ws, (lxw_row_t)r, (lxw_col_t)c, r * 0.5 + c, f);
            }
        }
    close_book(wb);
}

/* Without an output directory it prints usage and returns 2. */
int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT_DIR [bench]\n", argv[0]);
        return 2;
    }
    out_dir = argv[1];
    /* Bench mode writes only the two benchmark books; otherwise the full fixture set is written. */
    if (argc > 2 && strcmp(argv[2], "bench") == 0) {
        bench();
        return 0;
    }
    basic();
    values();
    styles();
    merges();
    wide();
    tall();
    stray();
    corner();
    two();
    return 0;
}
