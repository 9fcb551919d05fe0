# The libraries the calls_<area>.cpp files use; add yours when you add a calls file.
list(APPEND ORU_CALL_LIBS oru_base)
list(APPEND ORU_CALL_LIBS oru_i18n)
list(APPEND ORU_CALL_LIBS oru_markdown)
list(APPEND ORU_CALL_LIBS oru_xml)
list(APPEND ORU_CALL_LIBS oru_model)
list(APPEND ORU_CALL_LIBS oru_deflate oru_zip)
list(APPEND ORU_CALL_LIBS oru_text)
