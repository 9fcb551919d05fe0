# The libraries the calls_<area>.cpp files use; add yours when you add a calls file.
list(APPEND ORU_CALL_LIBS oru_base)
