# The page's program: tenfold.js and tenfold.wasm, with the assets and fonts in tenfold.data.
# scripts/web puts them into the site with the page's own files.
set(TENFOLD_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH
  "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are taken from")
add_executable(tenfold src/app/web/WebMain.cpp)
target_link_libraries(tenfold PRIVATE tenfold_app)
set_target_properties(tenfold PROPERTIES SUFFIX ".js")
set(fonts ${CMAKE_CURRENT_BINARY_DIR}/fonts)
file(MAKE_DIRECTORY ${fonts})
file(COPY ${TENFOLD_WEB_FONTS}/DejaVuSans.ttf ${TENFOLD_WEB_FONTS}/DejaVuSans-Bold.ttf
  DESTINATION ${fonts})
target_link_options(tenfold PRIVATE
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=64MB
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=ccall,callMain,FS
  -sENVIRONMENT=web
  # The page starts the program once its query is read.
  -sINVOKE_RUN=0
  -sEXIT_RUNTIME=0
  "SHELL:--preload-file ${CMAKE_CURRENT_SOURCE_DIR}/assets@/assets"
  "SHELL:--preload-file ${fonts}@/fonts")
set_property(TARGET tenfold APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/assets)
