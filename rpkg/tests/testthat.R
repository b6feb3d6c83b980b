library(testthat)
library(brenvik)

test_check("brenvik")
