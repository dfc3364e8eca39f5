/* The style sheet and the script of the HTML report, written inline into
 * every page (report_html.cpp) so that it needs no other file and makes no
 * request.  They are the files report.css and report.js of this folder,
 * turned into a source at build time (cmake/embed_report_assets.cmake). */
#ifndef H33_REPORT_HTML_ASSETS_H
#define H33_REPORT_HTML_ASSETS_H

/* The page's CSS, plain ASCII, without the <style> element. */
extern const char report_page_style[];
/* The page's script, plain ASCII, without the <script> element. */
extern const char report_page_script[];
/* "sha256-<base64>": the hash of report_page_script by which the page's
 * Content-Security-Policy admits it. */
extern const char report_page_script_hash[];
/* "sha256-<base64>": the hash of report_page_style. */
extern const char report_page_style_hash[];

#endif
