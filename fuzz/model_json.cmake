# model_json: a JSON document description (what the page sends to doc.create) into a document.
oru_fuzz(model_json ${CMAKE_CURRENT_LIST_DIR}/model_json_fuzz.cpp DEPS oru_model)
