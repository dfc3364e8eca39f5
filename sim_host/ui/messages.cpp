/* Message boxes, non-modal notes and the status line: each becomes a
 * transcript line; boxes that wait are acknowledged by the user. */
#include <string>

#include "sim_control.h"
#include "sim_status.h"
#include "terminal.h"
#include "uf_ui.h"

int uc1601(const char *message, int display_flag)
{
    if (!message)
        return SIM_ERR_NULL_ARGUMENT;
    std::string kind = "uc1601 " + std::to_string(display_flag);
    sim_transcript(kind.c_str(), message);
    if (display_flag == 1)
        wait_for_acknowledgement();
    return 0;
}

int UF_UI_message_dialog(const char *title, int box_type, const char **texts, int text_count,
                         int translate, const UF_UI_message_buttons_t *buttons, int *response)
{
    (void)translate; /* texts are shown as given */
    (void)buttons;   /* one acknowledgement whatever the buttons */
    if (text_count < 0)
        return SIM_ERR_BAD_COUNT;
    if (text_count > 0 && !texts)
        return SIM_ERR_NULL_ARGUMENT;
    std::string body;
    for (int i = 0; i < text_count; ++i) {
        if (i > 0)
            body += "\n";
        body += texts[i] ? texts[i] : "";
    }
    std::string kind =
        "message_dialog " + std::string(title ? title : "") + " type=" + std::to_string(box_type);
    sim_transcript(kind.c_str(), body.c_str());
    wait_for_acknowledgement();
    if (response)
        *response = 1; /* the single acknowledgement button */
    return 0;
}

int UF_UI_display_nonmodal_msg(const char *title, const char *text, int position)
{
    (void)position; /* the transcript has no screen position */
    if (!text)
        return SIM_ERR_NULL_ARGUMENT;
    std::string kind = "nonmodal " + std::string(title ? title : "");
    sim_transcript(kind.c_str(), text);
    return 0;
}

int UF_UI_set_status(const char *text)
{
    if (!text)
        return SIM_ERR_NULL_ARGUMENT;
    sim_transcript("status", text);
    return 0;
}
