# The mask road on the desktop stage under a virtual display: the four panels presented in turn.
if(CORVELLA_DESKTOP)
    add_executable(mask_road_smoke ${CMAKE_CURRENT_LIST_DIR}/mask_road_smoke_main.cpp)
    target_link_libraries(mask_road_smoke PRIVATE corvella_app vistrel2 corvella_host_sdl corvella_host_gtk samplemedia_lib)
    if(XVFB_RUN)
        add_test(NAME mask_road_smoke COMMAND ${XVFB_RUN} -a $<TARGET_FILE:mask_road_smoke>)
        set_tests_properties(mask_road_smoke PROPERTIES TIMEOUT 120 ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;SDL_AUDIODRIVER=dummy")
    endif()
endif()
