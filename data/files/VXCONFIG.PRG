* The site's configuration program: called with the name of each event. This site changes nothing.
PARAMETERS tcEvent
RETURN
