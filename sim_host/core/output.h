/* Output state of libufun, reset by sim_reset. */
#ifndef H33_SIM_OUTPUT_H
#define H33_SIM_OUTPUT_H

/* Closes the listing and transcript files and forgets the listing. */
void output_reset(void);

#endif
