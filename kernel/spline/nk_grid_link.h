// nk_grid_link.h: linking a node of a four-way grid (a surface's control
// nodes or a point array's) into and out of its neighbours. N is a record
// with unext, uprev, vnext and vprev.
#pragma once

// Points each neighbour nd names back at nd.
template <class N>
void nk_grid_link_in(N* nd)
{
    if (nd->unext)
        nd->unext->uprev = nd;
    if (nd->uprev)
        nd->uprev->unext = nd;
    if (nd->vnext)
        nd->vnext->vprev = nd;
    if (nd->vprev)
        nd->vprev->vnext = nd;
}

// Takes nd out of its neighbours' links: with splice each neighbour is
// joined to the one across nd, without it its link to nd becomes NULL. nd's
// own links stay.
template <class N>
void nk_grid_link_out(N* nd, bool splice)
{
    if (nd->unext)
        nd->unext->uprev = splice ? nd->uprev : nullptr;
    if (nd->uprev)
        nd->uprev->unext = splice ? nd->unext : nullptr;
    if (nd->vnext)
        nd->vnext->vprev = splice ? nd->vprev : nullptr;
    if (nd->vprev)
        nd->vprev->vnext = splice ? nd->vnext : nullptr;
}
