\name{brenvik_available}
\alias{brenvik_available}
\title{Is the native engine there?}
\description{
Tells whether the engine libraries and the preparation and simulation tools
can be found: in the build named by \code{options(brenvik.build = )}, else in
the one named by the environment variable \code{BRENVIK_BUILD}, else among
the package's installed files. Installing the package compiles them from the
sources it carries (or, with \code{BRENVIK_BUILD} set while installing, takes
them from that build), so an installed package always has them; the first two
let a developer point it at another build without reinstalling.
}
\usage{brenvik_available()}
\value{\code{TRUE} or \code{FALSE}.}
\examples{
brenvik_available()
}
