# The fashion menu on the desktop stage under a virtual display: a face on a scene, a slider dragged.
if(CORVELLA_DESKTOP)
    add_executable(body_menu_smoke ${CMAKE_CURRENT_LIST_DIR}/body_menu_smoke_main.cpp)
    target_link_libraries(body_menu_smoke PRIVATE corvella_app vistrel2 corvella_host_sdl corvella_host_gtk samplemedia_lib)
    if(XVFB_RUN)
        add_test(NAME body_menu_smoke COMMAND ${XVFB_RUN} -a $<TARGET_FILE:body_menu_smoke>)
        set_tests_properties(body_menu_smoke PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SDL_AUDIODRIVER=dummy")
    endif()
endif()
