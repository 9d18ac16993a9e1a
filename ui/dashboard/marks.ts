// Marks the dashboard leaves on the page's performance timeline, for the start-up benchmark to read.

/** Set once per page, in the first frame drawn with the dashboard's data. */
export const FIRST_SCREEN_DRAWN = 'zellivant:first-screen-drawn';
