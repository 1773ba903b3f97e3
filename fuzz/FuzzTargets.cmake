# The fuzz targets, the library each links, and the corpus folder under fuzz/corpus it starts
# from (shared by the libFuzzer build and the corpus replay tests).
set(CHRONOTALLY_FUZZ_TARGETS
    fuzz_xml_reader fuzz_xml_tree fuzz_datetime_text fuzz_settings fuzz_history
    fuzz_page_file fuzz_report_template fuzz_sql_cond)
set(fuzz_lib_fuzz_xml_reader Core)
set(fuzz_lib_fuzz_xml_tree Core)
set(fuzz_lib_fuzz_datetime_text Core)
set(fuzz_lib_fuzz_settings Core)
set(fuzz_lib_fuzz_history Tracker)
set(fuzz_lib_fuzz_page_file Viewer)
set(fuzz_lib_fuzz_report_template Report)
set(fuzz_lib_fuzz_sql_cond Database)
set(fuzz_corpus_fuzz_xml_reader xml)
set(fuzz_corpus_fuzz_xml_tree xml)
set(fuzz_corpus_fuzz_datetime_text datetime)
set(fuzz_corpus_fuzz_settings settings)
set(fuzz_corpus_fuzz_history history)
set(fuzz_corpus_fuzz_page_file pages)
set(fuzz_corpus_fuzz_report_template template)
set(fuzz_corpus_fuzz_sql_cond sqlcond)
