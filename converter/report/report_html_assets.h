/* The inline style sheet and script of the HTML report (report_html.cpp
 * writes them into every page). */
#ifndef H33_REPORT_HTML_ASSETS_H
#define H33_REPORT_HTML_ASSETS_H

/* The page's CSS, plain ASCII, without the <style> element. */
extern const char report_page_style[];
/* The page's script, plain ASCII, without the <script> element: zoom, pan
 * and axes of every svg.plot, the error-place selection and links. */
extern const char report_page_script[];

#endif
